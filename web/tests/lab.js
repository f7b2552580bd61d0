// What every web test needs: the page served by web/serve.py, Debian's
// Chromium driven by puppeteer-core, and a few ways to look at the bench.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const PageDir = process.env.ORVENTILA_PAGE || path.join(__dirname, '..', '..', 'build-web', 'page');
const Chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const Python = process.env.PYTHON || 'python3';

// The page's server on a free loopback port; resolves to its address.
function serve() {
  const server = spawn(Python, [path.join(__dirname, '..', 'serve.py'), PageDir, '--port', '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve({ url: line.trim(), stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`serve.py exited with ${code}`)));
  });
}

// A browser, a server and a fresh tab on the page, with its console kept.
async function open(t, { scale = 1, touch = false } = {}) {
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: Chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
  t.after(async () => {
    await browser.close();
    server.stop();
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: scale, hasTouch: touch });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('requestfailed', (r) => errors.push(`failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.orventila && window.orventila.firstFrame() !== null);
  return { page, errors, url: server.url };
}

const state = (page) => page.evaluate(() => window.orventila.state());

// The canvas's page rectangle and the size of the bench it shows.
async function benchBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const c = document.getElementById('canvas');
    return { x: r.left, y: r.top, width: r.width, height: r.height, scale: c.width / r.width };
  });
}

// Page point of a bench point (the middle of its bench pixel).
async function pagePoint(page, x, y) {
  const b = await benchBox(page);
  return { x: b.x + x + 0.5, y: b.y + y + 0.5 };
}

function item(s, id) {
  return s.items.find((i) => i.id === id);
}

function centre(i) {
  return { x: i.Left + (i.Width >> 1), y: i.Top + (i.Height >> 1) };
}

// The bench's pixels as the canvas shows them, one value per bench pixel
// (0xRRGGBB), read at the middle of each device-pixel square.
async function benchPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const k = window.orventila.scale();
    const w = c.width / k;
    const h = c.height / k;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = new Array(w * h);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const i = ((y * k + (k >> 1)) * c.width + x * k + (k >> 1)) * 4;
        out[y * w + x] = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      }
    }
    return { width: w, height: h, pixels: out };
  });
}

// Chooses a materials menu entry by its caption, with the mouse.
async function choose(page, caption) {
  await page.click('button[aria-label="Υλικά εργαστηρίου"]');
  await page.waitForSelector('#menu:not([hidden])');
  const entries = await page.$$('#menu [role=menuitem]');
  for (const entry of entries) {
    if ((await entry.evaluate((e) => e.textContent)) === caption) {
      await entry.click();
      return;
    }
  }
  throw new Error(`no menu entry ${caption}`);
}

// A mouse drag with the given button in small steps, as a hand moves.
async function drag(page, from, to, button = 'right') {
  const a = await pagePoint(page, from.x, from.y);
  const b = await pagePoint(page, to.x, to.y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down({ button });
  await page.mouse.move(b.x, b.y, { steps: 20 });
  await page.mouse.up({ button });
}

// Waits until the page's state satisfies test (polling, within ms).
async function until(page, test, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error('timed out; last state: ' + JSON.stringify(s));
    await new Promise((r) => setTimeout(r, 50));
  }
}

module.exports = { open, state, benchBox, pagePoint, item, centre, benchPixels, choose, drag, until, PageDir };
