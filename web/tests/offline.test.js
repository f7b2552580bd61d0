// The served page after its first visit: its service worker keeps every
// file of the release, so with the server gone a reload still gives a
// working laboratory; a new release replaces the old one's cache; and it
// can be installed as an app.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const lab = require('./lab.js');

const Ship = path.join(__dirname, '..', 'ship.py');

// The release a served folder holds: the name of its one release folder.
function releaseOf(dir) {
  const releases = fs.readdirSync(dir).filter((n) => /^[0-9a-f]{16}$/.test(n));
  assert.equal(releases.length, 1, releases.join(' '));
  return releases[0];
}

// A served folder of its own, made by ship.py from the built program, with
// the page's source changed by edit (a new release).
function ship(dir, edit = (html) => html) {
  const index = path.join(dir, 'index.html.in');
  fs.writeFileSync(index, edit(fs.readFileSync(path.join(__dirname, '..', 'index.html'), 'utf8')));
  execFileSync(lab.Python, [Ship, lab.ProgramDir, path.join(dir, 'page'), path.join(dir, 'single.html'), '--index', index]);
  return releaseOf(path.join(dir, 'page'));
}

// Resolves once the page's service worker controls it and has everything.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return caches.keys();
  });
}

test('after the first visit the laboratory works with the server gone', async (t) => {
  const { env, page } = await lab.openOwn(t);
  const caches = await controlled(page);
  const release = releaseOf(lab.PageDir);
  assert.deepEqual(caches.map((n) => n.split(' ').pop()), [release]);

  await env.stopServer();
  await page.reload({ waitUntil: 'load' });
  await lab.ready(page);
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
  await lab.pourWater(page);
});

test('a new release replaces the old one and its cache', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventila-release-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const first = ship(dir);
  const { page } = await lab.openOwn(t, { dir: path.join(dir, 'page') });
  assert.deepEqual((await controlled(page)).map((n) => n.split(' ').pop()), [first]);

  const second = ship(dir, (html) => html.replace('</body>', '<!-- the next release -->\n</body>'));
  assert.notEqual(second, first);
  assert.equal(fs.existsSync(path.join(dir, 'page', first)), false);
  // The browser looks for a new worker at each visit; the new one takes over
  // and leaves only its own cache.
  await page.reload({ waitUntil: 'load' });
  await lab.ready(page);
  await page.waitForFunction(async (release) => {
    const names = await caches.keys();
    return names.length === 1 && names[0].endsWith(' ' + release);
  }, { timeout: 60000, polling: 200 }, second);
  await page.reload({ waitUntil: 'load' });
  await lab.ready(page);
  assert.match(await page.evaluate(() => document.querySelector('script[src]').src), new RegExp(`/${second}/orventila\\.js$`));
  await lab.pourWater(page);
});

test('the served page can be installed as an app, with its Greek name and icon', async (t) => {
  const env = await lab.start();
  try {
    // (A browser's own profile: tabs of a fresh one are private, and those install nothing.)
    const { page } = await env.open(t, { context: env.browser.defaultBrowserContext() });
    await controlled(page);
    const client = await page.createCDPSession();
    assert.deepEqual((await client.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const manifest = await client.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const app = JSON.parse(manifest.data);
    assert.deepEqual([app.name, app.lang, app.display], ['Ορβεντίλα', 'el', 'standalone']);
  } finally {
    t.after(() => env.close());
  }
});
