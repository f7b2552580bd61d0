// The lab notebook in the page: the panel beside the window (which keeps
// its size and place), its lines, the CSV it downloads (Greek intact), the
// graph drawn by the laboratory, and the live region saying a pour's start
// and end.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const lab = require('./lab.js');

const Shots = process.env.ORVENTILA_SCREENSHOTS; // a folder for the pictures, when asked

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const TubeCentre = { x: 113, y: 219 };
const TubeFoot = { x: 113, y: 276 };

// A tube and a water bottle apart, as the pouring tests set them up.
async function tubeAndWater(page) {
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, TubeCentre, 'left');
}

// Every download the page starts: its name and its bytes.
async function catchDownloads(page) {
  await page.evaluate(() => {
    window.downloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download) return click.call(this);
      const entry = { name: this.download, bytes: null };
      window.downloads.push(entry);
      fetch(this.href).then((r) => r.arrayBuffer()).then((b) => { entry.bytes = Array.from(new Uint8Array(b)); });
    };
  });
}
async function download(page, name) {
  await page.waitForFunction((n) => window.downloads.some((d) => d.name === n && d.bytes), {}, name);
  return Buffer.from(await page.evaluate((n) => window.downloads.find((d) => d.name === n).bytes, name));
}

// RFC 4180 records of a CSV text.
function parseCsv(text) {
  if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false; else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') ++i;
      row.push(field); rows.push(row); row = []; field = '';
    } else field += c;
  }
  if (field !== '' || row.length > 0) { row.push(field); rows.push(row); }
  return rows;
}

const openNotebook = (page) => page.click('button[aria-label="Τετράδιο εργαστηρίου"]');

test('a lesson with the notebook open: lines, a CSV with the Greek intact, the graph, the live region', async (t) => {
  const { page } = await env.open(t, { width: 1400, height: 700 });
  await catchDownloads(page);
  const windowBox = () => page.$eval('#window', (w) => { const r = w.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const before = await windowBox();
  await openNotebook(page);
  await page.waitForSelector('#notebook:not([hidden])');
  assert.deepEqual(await windowBox(), before, 'the window keeps its size and place');
  const beside = await page.$eval('#notebook', (n) => n.getBoundingClientRect().left);
  assert.ok(beside >= before[0] + before[2], 'the panel is beside the window');

  // What the live region says, every change of it.
  await page.evaluate(() => {
    window.said = [];
    new MutationObserver(() => {
      const text = document.getElementById('announce').textContent;
      if (text) window.said.push(text);
    }).observe(document.getElementById('announce'), { childList: true, characterData: true, subtree: true });
  });

  await tubeAndWater(page);
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (st) => lab.item(st, '#1').Amount >= 3);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  await page.waitForFunction(() => window.said.length >= 2, { timeout: 5000 });
  const said = await page.evaluate(() => window.said);
  assert.match(said[0], /^Σωλήνας 1: αρχίζει να πέφτει νερό/);
  assert.match(said[1], /^Σωλήνας 1: προστέθηκε νερό, \d+,\d ml$/);

  const lines = await page.$$eval('#notebook-lines li', (li) => li.map((l) => l.textContent));
  assert.ok(lines.length >= 4, lines.join('\n'));
  assert.match(lines[lines.length - 1], /^\d\d:\d\d Σωλήνας 1: προστέθηκε νερό, \d+,\d ml$/);
  const newestInView = await page.$eval('#notebook-lines', (l) => {
    const last = l.lastElementChild.getBoundingClientRect();
    const box = l.getBoundingClientRect();
    return last.bottom <= box.bottom + 1 && last.top >= box.top - 1;
  });
  assert.ok(newestInView, 'the newest line is in view');

  await page.click('#notebook-csv');
  const csv = (await download(page, 'τετράδιο.csv')).toString('utf8');
  const rows = parseCsv(csv);
  assert.equal(rows.length, lines.length + 1, 'a heading and a row per line');
  assert.equal(rows[0][0], 'χρόνος');
  // The time, then the line's words, as the panel shows them.
  const last = rows[rows.length - 1];
  assert.equal(`${last[0]} ${last[rows[0].length - 1]}`, lines[lines.length - 1]);
  assert.ok(rows.some((r) => r.includes('Σωλήνας 1')));

  // The graph shown is the laboratory's own drawing of the tube.
  await page.waitForFunction(() => {
    const c = document.getElementById('notebook-graph');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] !== 255 || d[i + 1] !== 255 || d[i + 2] !== 255) return true;
    return false;
  });
  const same = await page.evaluate(() => {
    const c = document.getElementById('notebook-graph');
    // Drawn again and read in one go: the laboratory's clock stands still meanwhile.
    document.getElementById('notebook-tube').dispatchEvent(new Event('change'));
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const at = Module._lab_graph(0, c.width, c.height);
    const core = new Uint8Array(Module.HEAPU8.buffer, at, c.width * c.height * 4);
    let differ = 0;
    for (let i = 0; i < shown.length; ++i) if (shown[i] !== core[i]) ++differ;
    return differ;
  });
  assert.equal(same, 0, 'the canvas holds the laboratory\'s pixels');
  if (Shots) await page.screenshot({ path: path.join(Shots, 'notebook-page.png') });
});

test('on a phone the notebook lies over the window until closed', async (t) => {
  const { page } = await env.open(t, { width: 360, height: 640, touch: true });
  const windowBox = () => page.$eval('#window', (w) => { const r = w.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const before = await windowBox();
  await openNotebook(page);
  await page.waitForSelector('#notebook.overlay:not([hidden])');
  await page.click('#notebook-close');
  await page.waitForSelector('#notebook[hidden]');
  assert.deepEqual(await windowBox(), before);
});
