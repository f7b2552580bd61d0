// Bench files in the page: saved as a download and opened again, a link
// that carries the bench to another browser, the bench kept across a
// reload and a crash, a teacher's card, and links that cannot be opened.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const lab = require('./lab.js');

const Example = path.join(__dirname, '..', '..', 'examples', 'solids-in-water.orventila');
const StoreKey = 'orventila.bench';
const Shots = process.env.ORVENTILA_SCREENSHOTS; // a folder for the pictures, when asked

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const TubeCentre = { x: 113, y: 219 };
const TubeFoot = { x: 113, y: 276 };
const tube = (s) => lab.item(s, '#1');

// A tube and a water bottle apart; with pour, water pouring into the tube.
async function setUp(page, pour) {
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, TubeCentre, 'left');
  if (!pour) return;
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (s) => tube(s).Partner === '#2' && tube(s).Amount >= 2);
}

// A bench that holds still: some water poured and stopped, salt beside it.
async function stillBench(page) {
  await setUp(page, true);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  await lab.choose(page, 'Χλωριούχο νάτριο (αλάτι)');
  await lab.drag(page, { x: 39, y: 30 }, { x: 339, y: 230 }, 'left');
  return lab.until(page, (s) => tube(s).Partner === null && s.sound === null);
}

// Opens the file menu with the mouse and chooses a row by its text.
async function fileMenu(page, row) {
  await page.click('button[aria-label="Αρχεία πειράματος"]');
  await page.waitForSelector('#menu:not([hidden])');
  for (const entry of await page.$$('#menu [role=menuitem]')) {
    if ((await entry.evaluate((e) => e.textContent)) === row) {
      await entry.click();
      return;
    }
  }
  throw new Error(`no file menu row ${row}`);
}

// Downloads go to a fresh folder; resolves to a function that waits for a file there.
async function downloads(t, context) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orventila-downloads-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const cdp = await env.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, browserContextId: context.id });
  return async (name) => {
    const file = path.join(folder, name);
    const end = Date.now() + 10000;
    while (!fs.existsSync(file)) {
      if (Date.now() > end) throw new Error(`no download ${name}; the folder holds ${fs.readdirSync(folder)}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    return file;
  };
}

async function openThroughMenu(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), fileMenu(page, 'Άνοιγμα…')]);
  assert.equal(chooser.isMultiple(), false);
  await chooser.accept([file]);
}

const dialog = (page) => page.$eval('#message', (d) => ({
  open: d.open, title: d.querySelector('#message-title').textContent, text: d.querySelector('#message-text').textContent,
}));

async function closeDialog(page) {
  await page.click('#message-ok');
  await page.waitForFunction(() => !document.getElementById('message').open);
}

async function shown(page) {
  await page.waitForFunction(() => true, { polling: 'raf' });
  await page.waitForFunction(() => true, { polling: 'raf' });
  return lab.benchPixels(page);
}

const stored = (page) => page.evaluate((key) => localStorage.getItem(key), StoreKey);

test('the file button opens its menu; save downloads the bench, open brings it back exactly', async (t) => {
  const { page, context } = await env.open(t);
  const button = 'button[aria-label="Αρχεία πειράματος"]';
  assert.deepEqual(await page.$eval(button, (b) => [b.getAttribute('aria-haspopup'), b.getAttribute('aria-expanded'),
    b.offsetTop, b.offsetWidth, b.offsetHeight]), ['menu', 'false', 72, 34, 34]);
  const saved = await downloads(t, context);
  const before = await stillBench(page);
  const pixels = await shown(page);

  await page.click(button);
  await page.waitForSelector('#menu:not([hidden])');
  assert.deepEqual(await page.$$eval('#menu [role=menuitem]', (rows) => rows.map((r) => r.textContent)),
    ['Άνοιγμα…', 'Αποθήκευση', 'Αποθήκευση ως…', 'Αντιγραφή συνδέσμου']);
  assert.equal(await page.$eval(button, (b) => b.getAttribute('aria-expanded')), 'true');
  if (Shots) await page.screenshot({ path: path.join(Shots, 'file-menu.png'), clip: { x: 120, y: 110, width: 420, height: 200 } });
  await page.keyboard.press('Escape');

  await fileMenu(page, 'Αποθήκευση');
  const file = await saved('πάγκος.orventila');
  assert.match(fs.readFileSync(file, 'utf8'), /"format": ?"orventila-bench"/);

  // Save as asks for a name; the extension is added.
  await fileMenu(page, 'Αποθήκευση ως…');
  await page.waitForSelector('#message-field:not([hidden])');
  assert.equal(await page.$eval('#message-field', (f) => f.value), 'πάγκος');
  await page.$eval('#message-field', (f) => { f.value = ''; });
  await page.type('#message-field', 'το πείραμά μου');
  await page.keyboard.press('Enter');
  assert.equal(fs.readFileSync(await saved('το πείραμά μου.orventila'), 'utf8'), fs.readFileSync(file, 'utf8'));

  await page.click('button[aria-label="Καθάρισμα εργαστηρίου"]');
  assert.deepEqual((await lab.state(page)).items.map((i) => i.id), ['bin']);

  await openThroughMenu(page, file);
  const after = await lab.until(page, (s) => s.items.length === before.items.length);
  assert.deepEqual(after, before);
  assert.deepEqual(lab.differences(await shown(page), pixels), []);
  assert.equal((await dialog(page)).open, false, 'a bench without a card opens without a word');
});

// The page's clock stands still while nothing ticks; a pour begun after a
// quiet while must still be recorded as long as it lasted, so that labsim's
// replay of the saved file pours what the pupil poured.
test('a pour after a quiet while is saved as long as it was: its replay pours as much', async (t) => {
  const { page, context } = await env.open(t);
  const saved = await downloads(t, context);
  await setUp(page, false);
  await new Promise((r) => setTimeout(r, 800)); // the pupil thinks; nothing ticks
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (s) => tube(s).Partner === '#2' && tube(s).Amount >= 2);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  const poured = tube(await lab.until(page, (s) => tube(s).Partner === null)).Amount;
  await fileMenu(page, 'Αποθήκευση');
  const file = await saved('πάγκος.orventila');
  const { out } = lab.labsim([`replay ${file}`, 'item #1']);
  // A late tick of the page's clock coalesces (a busy machine), labsim's
  // never do: within two ticks, far from the quiet while's worth more.
  const replayed = out.find((l) => l.item).item.Amount;
  assert.ok(Math.abs(replayed - poured) <= 1, `poured ${poured}, replayed ${replayed}`);
});

test('a copied link opened in another browser shows the identical bench, and leaves the address', async (t) => {
  const { page } = await env.open(t);
  const before = await stillBench(page);
  const pixels = await shown(page);
  // By keys: the menu opens on its first row; the line is passed over.
  await page.focus('button[aria-label="Αρχεία πειράματος"]');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#menu:not([hidden])');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Άνοιγμα…');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Αντιγραφή συνδέσμου');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.orventila.link() !== null && document.getElementById('message').open);
  const link = await page.evaluate(() => window.orventila.link());
  assert.equal(await page.$eval('#message-field', (f) => f.value), link);
  assert.ok(link.startsWith(env.url + '#b='), link.slice(0, 80));
  assert.match(link.slice(env.url.length + 3), /^[A-Za-z0-9_-]+$/);
  assert.equal((await dialog(page)).title, 'Σύνδεσμος πάγκου');
  if (Shots) await page.screenshot({ path: path.join(Shots, 'link.png'), clip: { x: 150, y: 180, width: 500, height: 240 } });

  const other = await env.open(t, { address: link.slice(env.url.length) });
  assert.deepEqual(await lab.state(other.page), before);
  assert.deepEqual(lab.differences(await shown(other.page), pixels), []);
  assert.equal(await other.page.evaluate(() => location.hash), '');
  // And it is that browser's bench from now on: a reload keeps it.
  await other.page.reload({ waitUntil: 'load' });
  await lab.ready(other.page);
  assert.deepEqual(await lab.state(other.page), before);
});

test('a reload in the middle of a pour comes back in the middle of the pour', async (t) => {
  const { page } = await env.open(t);
  await setUp(page, true);
  // The state as the page goes, and as the new page has it before any tick.
  await page.evaluate(() => window.addEventListener('pagehide', () => {
    sessionStorage.setItem('left', JSON.stringify(window.orventila.state()));
  }));
  await page.evaluateOnNewDocument(() => window.addEventListener('orventila-opened', () => {
    if (!window.restored) window.restored = window.orventila.state();
  }));
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.restored !== undefined);
  const [left, restored] = await page.evaluate(() => [JSON.parse(sessionStorage.getItem('left')), window.restored]);
  assert.equal(tube(left).Partner, '#2');
  assert.deepEqual(restored.items, left.items);
  assert.equal(restored.sound, 'pourliq.wav');
  // The pour goes on from there.
  await lab.until(page, (s) => tube(s).Partner === '#2' && tube(s).Amount >= tube(left).Amount + 1);
});

test('a crashed tab\'s bench comes back in a new tab; it is kept at most twice a second', async (t) => {
  const first = await env.open(t);
  await first.page.evaluate((key) => {
    window.writes = 0;
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === key) window.writes += 1;
      return set.call(this, k, v);
    };
  }, StoreKey);
  await setUp(first.page, true);
  await first.page.evaluate(() => { window.writes = 0; });
  await new Promise((r) => setTimeout(r, 3000));
  const writes = await first.page.evaluate(() => window.writes);
  assert.ok(writes >= 4 && writes <= 7, `${writes} writes in 3 s of pouring`);

  // A crash: no pagehide, nothing written on the way out.
  const poured = tube(await lab.state(first.page)).Amount;
  const cdp = await first.page.createCDPSession();
  cdp.send('Page.crash').catch(() => {});
  await new Promise((r) => setTimeout(r, 300));
  const again = await env.open(t, { context: first.context });
  const s = await lab.state(again.page);
  assert.equal(tube(s).Partner, '#2');
  assert.ok(tube(s).Amount >= poured - 2.5, `${tube(s).Amount} against ${poured} before the crash`);
});

test('cleaning the bench forgets the kept one', async (t) => {
  const { page } = await env.open(t);
  await setUp(page, false);
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, {}, StoreKey);
  await page.click('button[aria-label="Καθάρισμα εργαστηρίου"]');
  assert.equal(await stored(page), null);
  await new Promise((r) => setTimeout(r, 700));
  assert.equal(await stored(page), null, 'a clean bench is not written back');
  await page.reload({ waitUntil: 'load' });
  await lab.ready(page);
  assert.deepEqual((await lab.state(page)).items.map((i) => i.id), ['bin']);
});

test('a kept bench that no longer opens is dropped without a word', async (t) => {
  const { page } = await env.open(t);
  await page.evaluate((key) => localStorage.setItem(key, '{"format":"orventila-bench","version":1,"items":['), StoreKey);
  await page.reload({ waitUntil: 'load' });
  await lab.ready(page);
  const s = await lab.state(page);
  assert.deepEqual([s.items.map((i) => i.id), s.messages], [['bin'], []]);
  assert.equal((await dialog(page)).open, false);
  assert.equal(await stored(page), null);
});

test('a teacher\'s card shows its title and instruction, and saving keeps the card and the file\'s name', async (t) => {
  const { page, context } = await env.open(t);
  const saved = await downloads(t, context);
  const card = JSON.parse(fs.readFileSync(Example, 'utf8'));
  await openThroughMenu(page, Example);
  await page.waitForFunction(() => document.getElementById('message').open);
  assert.deepEqual(await dialog(page), { open: true, title: card.card.title, text: card.card.instruction });
  const s = await lab.state(page);
  assert.equal(s.items.length, card.items.length + 1);
  assert.deepEqual(s.messages, []);
  if (Shots) await page.screenshot({ path: path.join(Shots, 'card.png'), clip: { x: 120, y: 110, width: 560, height: 380 } });
  await closeDialog(page);
  if (Shots) await page.screenshot({ path: path.join(Shots, 'card-bench.png'), clip: { x: 120, y: 110, width: 560, height: 380 } });

  await fileMenu(page, 'Αποθήκευση');
  const again = JSON.parse(fs.readFileSync(await saved('solids-in-water.orventila'), 'utf8'));
  assert.deepEqual(again.card, card.card);
});

// A bench text as the page saves it, with a version from the future.
function futureLink(text) {
  const bench = JSON.parse(text);
  bench.version += 1;
  return '#b=' + zlib.deflateRawSync(Buffer.from(JSON.stringify(bench))).toString('base64url');
}

test('a link that is damaged or too new says why in Greek and gives an empty bench; the kept bench stays', async (t) => {
  const first = await env.open(t);
  await setUp(first.page, false);
  await new Promise((r) => setTimeout(r, 700)); // the last change kept
  const kept = await stored(first.page);
  assert.notEqual(kept, null);
  const keptState = await lab.state(first.page);
  await fileMenu(first.page, 'Αντιγραφή συνδέσμου');
  await first.page.waitForFunction(() => window.orventila.link() !== null);
  const link = (await first.page.evaluate(() => window.orventila.link())).slice(env.url.length);
  await first.page.close();

  // Cut in half, and cut inside a group of four letters (one letter of a group carries no whole byte).
  const half = link.slice(0, link.length >> 1);
  const cases = [
    { name: 'cut short', address: half, message: /^Το αρχείο του πάγκου είναι χαλασμένο \(/ },
    { name: 'cut one letter into a group', address: half.slice(0, half.length - ((half.length - 3) % 4) + 1),
      message: /^Το αρχείο του πάγκου είναι χαλασμένο \(/ },
    { name: 'not base64', address: '#b=%%%%', message: /^Αυτό το αρχείο δεν είναι πάγκος της Ορβεντίλας\.$|^Το αρχείο του πάγκου είναι χαλασμένο/ },
    { name: 'empty', address: '#b=', message: /^Αυτό το αρχείο δεν είναι πάγκος της Ορβεντίλας\.$|^Το αρχείο του πάγκου είναι χαλασμένο/ },
    { name: 'too new', address: futureLink(kept),
      message: /^Το αρχείο φτιάχτηκε με νεότερη έκδοση της Ορβεντίλας\. Ενημέρωσε το πρόγραμμα για να το ανοίξεις\.$/ },
  ];
  for (const c of cases) {
    const { page } = await env.open(t, { context: first.context, address: c.address });
    await page.waitForFunction(() => document.getElementById('message').open);
    const s = await lab.state(page);
    assert.deepEqual(s.items.map((i) => i.id), ['bin'], c.name);
    assert.equal(s.messages.length, 1, c.name);
    assert.match(s.messages[0], c.message, c.name);
    assert.equal((await dialog(page)).text, s.messages[0], c.name);
    await closeDialog(page);
    await new Promise((r) => setTimeout(r, 600));
    assert.equal(await stored(page), kept, `${c.name}: the pupil's kept bench is not overwritten`);
    await page.close();
  }
  // The link is gone from the address: a reload brings the kept bench back.
  const { page } = await env.open(t, { context: first.context, address: cases[0].address });
  await closeDialog(page);
  await page.reload({ waitUntil: 'load' });
  await lab.ready(page);
  assert.deepEqual(await lab.state(page), keptState);
});
