// Loading the page: its progress on a slow line, a resize while it loads,
// the program held inline by the page, and a Greek message saying what to
// do when it cannot load (a blocked program, no WebAssembly, a file address).
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const fs = require('node:fs');
const lab = require('./lab.js');

const Shots = process.env.ORVENTILA_SCREENSHOTS; // a folder for the pictures, when asked

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

// A fresh tab whose console is kept; nothing loaded yet.
async function tab(t, viewport = { width: 800, height: 600 }) {
  const context = await env.browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  return { page, errors };
}

// The program's requests answered by answer(request), the others as usual.
async function routeProgram(page, answer) {
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('.wasm') ? answer(r) : r.continue()));
}

const loadingBox = (page) => page.$eval('#loading', (e) => ({
  text: e.textContent, failed: e.classList.contains('failed'), hidden: e.hidden, role: e.getAttribute('role'),
}));

test('on a slow line the page shows how much of the program has come', async (t) => {
  const { page, errors } = await tab(t);
  const cdp = await page.createCDPSession();
  // 150 kB/s, a slow school line.
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 40, downloadThroughput: 150 * 1024, uploadThroughput: 150 * 1024,
  });
  await page.goto(env.url, { waitUntil: 'domcontentloaded' });
  const shown = await page.waitForFunction(() => {
    const box = document.getElementById('loading');
    const bar = box.querySelector('progress');
    const m = /^Φόρτωση… (\d+) kB(?: από (\d+) kB)?$/.exec(box.textContent);
    return m && bar && Number(m[1]) > 20 && (!m[2] || Number(m[1]) < Number(m[2])) ? [box.textContent, bar.value, bar.max] : null;
  }, { timeout: 60000, polling: 50 }).then((h) => h.jsonValue());
  t.diagnostic(`shown: ${shown[0]}`);
  const size = fs.statSync(path.join(lab.ProgramDir, 'orventila.wasm')).size;
  const of = /από (\d+) kB/.exec(shown[0]);
  if (of) assert.equal(Number(of[1]), Math.round(size / 1024));
  if (Shots) await page.screenshot({ path: path.join(Shots, 'loading.png'), clip: { x: 0, y: 0, width: 400, height: 100 } });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await lab.ready(page);
  assert.equal((await loadingBox(page)).hidden, true);
  assert.deepEqual(errors, []);
});

test('a resize and a zoom while the program loads are no fault; the window fits once shown', async (t) => {
  const { page, errors } = await tab(t, { width: 1366, height: 768, deviceScaleFactor: 2 });
  let release;
  const held = new Promise((r) => { release = r; });
  await routeProgram(page, async (r) => {
    await held;
    r.continue();
  });
  await page.goto(env.url, { waitUntil: 'domcontentloaded' });
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 2 });
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
  await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 2 });
  await new Promise((r) => setTimeout(r, 200));
  release();
  await lab.ready(page);
  assert.equal(await page.evaluate(() => window.orventila.scale()), 5);
  assert.deepEqual(errors, []);
});

test('a page that holds the program inline needs no program file', async (t) => {
  const { page, errors } = await tab(t);
  const wasm = fs.readFileSync(path.join(lab.ProgramDir, 'orventila.wasm')).toString('base64');
  await page.evaluateOnNewDocument((text) => { window.ORVENTILA_FILES_BASE64 = { 'orventila.wasm': text }; }, wasm);
  let asked = 0;
  await routeProgram(page, (r) => {
    ++asked;
    r.abort();
  });
  await page.goto(env.url, { waitUntil: 'load' });
  await lab.ready(page);
  await lab.choose(page, 'Νερό');
  assert.equal((await lab.state(page)).items.length, 2);
  assert.equal(asked, 0);
  assert.deepEqual(errors, []);
});

const Blocked = 'Το πρόγραμμα του εργαστηρίου (orventila.wasm) δεν φορτώθηκε. Ίσως το εμποδίζει το φίλτρο του σχολικού δικτύου.\n\n'
  + 'Ξαναφόρτωσε τη σελίδα ή άνοιξε το αρχείο orventila.html. Αν δεν γίνεται, ζήτησε βοήθεια από τον καθηγητή σου '
  + 'ή από τον υπεύθυνο των υπολογιστών.';

// Each way the program may fail to come, and what the pupil is told.
const Failures = [
  { name: 'a filter that forbids the program', route: (r) => r.respond({ status: 403, body: 'Forbidden' }), says: Blocked, shot: 'load-blocked.png' },
  { name: 'a filter that cuts the connection', route: (r) => r.abort('blockedbyclient'), says: Blocked },
  {
    name: 'a filter that answers with its own page',
    route: (r) => r.respond({ status: 200, contentType: 'text/html', body: '<html><body>Blocked by the school filter</body></html>' }),
    says: Blocked,
  },
  {
    name: 'a browser without WebAssembly',
    init: () => { delete window.WebAssembly; },
    says: 'Αυτός ο φυλλομετρητής δεν μπορεί να τρέξει το εργαστήριο (δεν έχει WebAssembly).\n\n'
      + 'Άνοιξέ το με μια νεότερη έκδοση του Chrome, του Firefox ή του Edge, ή ζήτησε βοήθεια από τον καθηγητή σου.',
    shot: 'load-no-webassembly.png',
  },
  {
    name: 'the page opened from a file',
    file: true,
    says: 'Η σελίδα άνοιξε από αρχείο και ο φυλλομετρητής δεν αφήνει να φορτωθεί το πρόγραμμα του εργαστηρίου.\n\n'
      + 'Άνοιξε το αρχείο orventila.html, που δουλεύει και χωρίς διακομιστή, ή ζήτησε βοήθεια από τον καθηγητή σου.',
    shot: 'load-from-file.png',
  },
];

for (const failure of Failures) {
  test(`${failure.name}: the loading message says what to do`, async (t) => {
    const { page } = await tab(t);
    if (failure.init) await page.evaluateOnNewDocument(failure.init);
    if (failure.route) await routeProgram(page, failure.route);
    const address = failure.file ? pathToFileURL(path.join(lab.PageDir, 'index.html')).href : env.url;
    await page.goto(address, { waitUntil: 'load' });
    await page.waitForSelector('#loading.failed', { timeout: 10000 });
    assert.deepEqual(await loadingBox(page), { text: failure.says, failed: true, hidden: false, role: 'alert' });
    assert.equal(await page.$eval('#window', (w) => w.hidden), true);
    if (Shots && failure.shot) await page.screenshot({ path: path.join(Shots, failure.shot) });
  });
}
