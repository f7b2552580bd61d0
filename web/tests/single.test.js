// The one-file page, orventila.html, opened from the disk as a file://
// address, where a browser fetches nothing beside it: the laboratory starts
// with its program, pictures and sounds inside, and a pour pours and sounds,
// with nothing in the console. In Chromium, and in Firefox where installed.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const lab = require('./lab.js');

// Where to put a picture of the page, when asked (e.g. web/screenshots).
const Screenshots = process.env.ORVENTILA_SCREENSHOTS;

async function pourFromFile(t, firefox) {
  const { page } = await lab.openOwn(t, { dir: null, firefox }, { url: pathToFileURL(lab.SinglePage).href });
  assert.equal(await page.evaluate(() => location.protocol), 'file:');
  // Nothing but the page itself was loaded.
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name).filter((n) => !n.startsWith('data:')));
  assert.deepEqual(loaded, []);
  const s = await lab.pourWater(page);
  assert.equal(lab.item(s, '#2').Amount, 250 - lab.item(s, '#1').Amount);
  return page;
}

test('orventila.html from the disk in Chromium: a pour pours and sounds', async (t) => {
  const page = await pourFromFile(t, null);
  await page.waitForFunction(() => window.orventila.state().items.find((i) => i.id === '#1').Amount >= 4);
  if (Screenshots) await page.screenshot({ path: path.join(Screenshots, 'single-file.png') });
});

test('orventila.html from the disk in Firefox: a pour pours and sounds', { skip: !process.env.FIREFOX && 'no Firefox here' }, async (t) => {
  await pourFromFile(t, process.env.FIREFOX);
});

test('orventila.html holds no reference to a file beside it', () => {
  const html = fs.readFileSync(lab.SinglePage, 'utf8');
  const references = [...html.matchAll(/\b(?:src|href)="([^"]*)"/g)].map((m) => m[1]).filter((v) => !v.startsWith('data:'));
  assert.deepEqual(references, []);
  assert.doesNotMatch(html, /serviceWorker|webmanifest/);
});
