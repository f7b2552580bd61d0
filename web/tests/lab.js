// What every web test needs: the page served by web/serve.py, Debian's
// Chromium (or Firefox) driven by puppeteer-core, and a few ways to look at the bench.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const BuildDir = path.join(__dirname, '..', '..', 'build-web');
const PageDir = process.env.ORVENTILA_PAGE || path.join(BuildDir, 'page');
const SinglePage = process.env.ORVENTILA_SINGLE || path.join(BuildDir, 'orventila.html');
const ProgramDir = process.env.ORVENTILA_PROGRAM || path.join(BuildDir, 'program');
const Chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const Python = process.env.PYTHON || 'python3';

// A folder's server on a free loopback port; resolves to its address.
function serve(dir = PageDir) {
  const server = spawn(Python, [path.join(__dirname, '..', 'serve.py'), dir, '--port', '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      // stop() resolves once the server has gone.
      const stop = () => new Promise((done) => {
        if (server.exitCode !== null || server.signalCode !== null) done();
        else server.once('exit', () => done());
        server.kill();
      });
      if (out.includes('\n')) resolve({ url: line.trim(), stop });
    });
    server.on('exit', (code) => reject(new Error(`serve.py exited with ${code}`)));
  });
}

// The page's server (of the folder dir; none for null) and a headless
// Chromium, or the Firefox at executable, for one test file.
async function start({ dir = PageDir, firefox = null } = {}) {
  const server = dir === null ? { url: '', stop: () => {} } : await serve(dir);
  const browser = await puppeteer.launch(firefox ? { browser: 'firefox', executablePath: firefox, headless: true } : {
    executablePath: Chromium,
    headless: true,
    // Real scroll bars, as a pupil's browser shows them.
    ignoreDefaultArgs: ['--hide-scrollbars'],
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
  return {
    url: server.url,
    browser,
    async close() {
      await browser.close();
      server.stop();
    },
    // Stops the page's server, as a network that goes away; resolves once it has gone.
    stopServer: () => server.stop(),
    // A fresh tab on the page, its console kept; resolves once the bench
    // shows and the bench of a link or of last time is in place. The test t
    // fails if the page logged an error or a warning. Each tab has a browser
    // profile of its own (nothing kept from another test) unless given the
    // context of another; address: what follows the page's address, or url:
    // an address of its own. mobile: a phone's or tablet's browser (its
    // viewport meta tag applies). init: a function run in the page before
    // its own scripts.
    async open(t, { scale = 1, touch = false, mobile = false, width = 800, height = 600, context = null, address = '', url = null, init = null } = {}) {
      if (!context) {
        context = await browser.createBrowserContext();
        t.after(() => context.close());
      }
      const page = await context.newPage();
      if (init) await page.evaluateOnNewDocument(init);
      await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch, isMobile: mobile });
      const errors = [];
      page.on('console', (m) => {
        // The tests' own pixel reads draw Chromium's advice on readbacks; the page never reads back.
        if ((m.type() === 'error' || m.type() === 'warn') && !m.text().includes('willReadFrequently')) errors.push(m.text());
      });
      page.on('pageerror', (e) => errors.push(String(e)));
      page.on('requestfailed', (r) => errors.push(`failed: ${r.url()}`));
      page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });
      t.after(() => {
        if (errors.length > 0) throw new Error('the page logged: ' + errors.join('\n'));
      });
      const started = Date.now();
      await page.goto(url || server.url + address, { waitUntil: 'load' });
      await ready(page);
      return { page, context, errors, loaded: Date.now() - started };
    },
  };
}

// A browser (and server) of a test's own, as start makes them, and a tab
// opened there as env.open opens it; all closed after the test, the browser last.
async function openOwn(t, startOptions = {}, openOptions = {}) {
  const env = await start(startOptions);
  try {
    return { env, ...await env.open(t, openOptions) };
  } finally {
    t.after(() => env.close());
  }
}

// Waits until the page shows its bench, that of a link or of last time.
async function ready(page) {
  await page.waitForFunction(() => window.orventila && window.orventila.firstFrame() !== null);
  await page.evaluate(() => window.orventila.started());
}

const state = (page) => page.evaluate(() => window.orventila.state());

// The canvas's page rectangle, its device pixels per CSS pixel and the CSS
// pixels of one bench pixel.
async function benchBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const c = document.getElementById('canvas');
    const unit = r.width / (c.width / window.orventila.scale());
    return { x: r.left, y: r.top, width: r.width, height: r.height, scale: c.width / r.width, unit };
  });
}

// Page point of a bench point (the middle of its bench pixel).
async function pagePoint(page, x, y) {
  const b = await benchBox(page);
  return { x: b.x + (x + 0.5) * b.unit, y: b.y + (y + 0.5) * b.unit };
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

// Runs labsim on a script; resolves to the bench it pictured last, in the
// form of benchPixels, and what it printed.
function labsim(lines) {
  const fs = require('node:fs');
  const os = require('node:os');
  const { execFileSync } = require('node:child_process');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventila-web-'));
  const picture = path.join(dir, 'bench.png');
  const script = path.join(dir, 'script.lab');
  fs.writeFileSync(script, [...lines, `snapshot ${picture}`].join('\n') + '\n');
  const out = execFileSync(process.env.LABSIM || 'labsim', [script], { encoding: 'utf8' });
  const bench = readPng(fs.readFileSync(picture));
  fs.rmSync(dir, { recursive: true });
  return { bench, out: out.trim().split('\n').map((l) => JSON.parse(l)) };
}

// labsim's pictures and Chromium's screenshots: 8-bit RGB or RGBA, not
// interlaced; the colour of each pixel as 0xRRGGBB.
function readPng(bytes) {
  const zlib = require('node:zlib');
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 3;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('not an 8-bit RGB(A) picture');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  const paeth = (a, b, c) => {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    if (filter > 4) throw new Error(`unknown row filter ${filter}`);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[out + i - channels] : 0;
      const b = y > 0 ? rows[out - stride + i] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) predicted = paeth(a, b, i >= channels && y > 0 ? rows[out - stride + i - channels] : 0);
      rows[out + i] = (line[i] + predicted) & 0xff;
    }
  }
  const pixels = new Array(width * height);
  for (let p = 0; p < width * height; ++p) {
    const i = p * channels;
    pixels[p] = (rows[i] << 16) | (rows[i + 1] << 8) | rows[i + 2];
  }
  return { width, height, pixels };
}

// The pixels of a rectangle of a bench picture, row by row.
function region(bench, x, y, width, height) {
  const out = [];
  for (let row = y; row < y + height; ++row) out.push(bench.pixels.slice(row * bench.width + x, row * bench.width + x + width));
  return out;
}

// Where two bench pictures differ, at most a few places, for a readable failure.
function differences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return [`sizes ${a.width}x${a.height} and ${b.width}x${b.height}`];
  const out = [];
  for (let i = 0; i < a.pixels.length && out.length < 5; ++i) {
    if (a.pixels[i] !== b.pixels[i]) {
      out.push(`(${i % a.width}, ${Math.floor(i / a.width)}): ${a.pixels[i].toString(16)} and ${b.pixels[i].toString(16)}`);
    }
  }
  return out;
}

// A finger down at one bench point, in small steps to another, and up; hold:
// ms it rests first (a long press). Resolves to whether the long press's cue showed.
async function swipe(page, from, to, { hold = 0 } = {}) {
  const a = await pagePoint(page, from.x, from.y);
  const b = await pagePoint(page, to.x, to.y);
  await page.touchscreen.touchStart(a.x, a.y);
  if (hold > 0) {
    await new Promise((r) => setTimeout(r, hold));
    // The page's own long-press timer may come a little late on a busy machine.
    await page.waitForSelector('#cue:not([hidden])', { timeout: 5000 }).catch(() => {});
  }
  const cue = await page.$eval('#cue', (c) => !c.hidden);
  for (let i = 1; i <= 20; ++i) {
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / 20, a.y + ((b.y - a.y) * i) / 20);
  }
  await page.touchscreen.touchEnd();
  return cue;
}

// A left click at a bench point.
async function click(page, x, y) {
  const at = await pagePoint(page, x, y);
  await page.mouse.click(at.x, at.y);
}

// A pupil's first pour: a tube and a water bottle from the menu, set apart,
// the bottle dragged onto the tube with the right button. Resolves once water
// runs into the tube and its sound plays (the wave file loaded and decoded).
async function pourWater(page) {
  await choose(page, 'Δοκιμαστικός σωλήνας');
  await choose(page, 'Νερό');
  await drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await drag(page, { x: 13, y: 69 }, { x: 113, y: 219 }, 'left');
  await drag(page, { x: 293, y: 92 }, { x: 113, y: 219 });
  const s = await until(page, (st) => item(st, '#1').Partner === '#2' && item(st, '#1').Amount >= 1 && st.sound === 'pourliq.wav');
  await page.waitForFunction(() => window.orventila.sound() === 'pourliq.wav', { timeout: 90000 });
  return s;
}

module.exports = {
  pourWater, openOwn,
  ready, labsim, region, differences, click, start, serve, state, benchBox, pagePoint, item, centre, benchPixels, choose, drag, swipe, until,
  readPng, PageDir, SinglePage, ProgramDir, Python,
};
