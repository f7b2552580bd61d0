// The laboratory fitted to the page on every screen: as large as the page
// allows, every bench pixel a square of whole device pixels, the window
// inside the page, no scroll bar; refitted at once on a resize, a turn or a
// zoom; a finger pours on each. And the pupil's choice of actual size.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const lab = require('./lab.js');

const Shots = process.env.ORVENTILA_SCREENSHOTS; // a folder for the pictures, when asked

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

// Each device with the whole device pixels per bench pixel it should get,
// in each orientation it is held in (a turn in the middle of the lesson).
const Devices = [
  { name: 'laptop 1366 × 768', width: 1366, height: 768, scale: 1, expect: [2] },
  { name: 'desktop 1920 × 1080', width: 1920, height: 1080, scale: 1, expect: [2] },
  { name: 'desktop 1920 × 1080 at double density', width: 1920, height: 1080, scale: 2, expect: [5] },
  { name: 'laptop 1366 × 768 zoomed to 125 %', width: 1093, height: 614, scale: 1.25, expect: [2] },
  { name: 'tablet 1024 × 768', width: 768, height: 1024, scale: 2, mobile: true, expect: [2, 3] },
  { name: 'phone 360 × 640', width: 360, height: 640, scale: 3, mobile: true, expect: [2, 2] },
];

// The same hand as in the pour tests: a tube and a water bottle moved apart.
// A finger is placed in whole CSS pixels, coarser than a phone's bench
// pixels: the items land within a bench pixel of these places.
const TubeAt = { x: 101, y: 151 };
const BottleAt = { x: 251, y: 21 };
// Points of the items, from their top left.
const Grip = { x: 42, y: 71 }; // where a finger holds the bottle
const TubeCentre = { x: 12, y: 68 };
const TubeFoot = { x: 12, y: 125 };
const plus = (a, b) => ({ x: a.x + b.x, y: a.y + b.y });
const place = (i) => ({ x: i.Left, y: i.Top });

// Waits (a while at most) for the refit that follows a change of the
// viewport: the scale may be the same before and after, so the window's
// place inside the page and the canvas shown one to one on device pixels
// are waited for too. The assertions then tell.
async function refitted(page, k) {
  await page.waitForFunction((want) => {
    const w = document.getElementById('window').getBoundingClientRect();
    const root = document.scrollingElement;
    const c = document.getElementById('canvas');
    const shown = c.getBoundingClientRect();
    return window.orventila.scale() === want && w.left >= 0 && w.top >= 0
      && w.right <= root.clientWidth + 0.01 && w.bottom <= root.clientHeight + 0.01
      && Math.abs(shown.width * window.devicePixelRatio - c.width) < 0.5
      && Math.abs(shown.height * window.devicePixelRatio - c.height) < 0.5;
  }, { timeout: 3000 }, k).catch(() => {});
}

// How the laboratory sits on the page now, as shown in the next frame.
async function measure(page) {
  await page.waitForFunction(() => true, { polling: 'raf' });
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const k = window.orventila.scale();
    const root = document.scrollingElement;
    return {
      ratio: window.devicePixelRatio,
      k,
      fitted: window.orventila.fitted(),
      canvas: c.getBoundingClientRect().toJSON(),
      bench: [c.width / k, c.height / k],
      window: document.getElementById('window').getBoundingClientRect().toJSON(),
      view: [root.clientWidth, root.clientHeight],
      scrolled: [root.scrollWidth, root.scrollHeight],
    };
  });
}

// (Layout positions are held in 64ths of a CSS pixel.)
const whole = (v) => Math.abs(v - Math.round(v)) < 0.01;

// The window inside the page with no scroll bar, each bench pixel a square
// of k device pixels starting on a device pixel; fitted, one more device
// pixel per bench pixel would not fit.
function assertFitted(m, k, what) {
  assert.equal(m.k, k, `${what}: device pixels per bench pixel`);
  const w = m.window;
  assert.ok(w.left >= 0 && w.top >= 0 && w.right <= m.view[0] + 0.01 && w.bottom <= m.view[1] + 0.01,
    `${what}: the window ${JSON.stringify(w)} lies inside the page ${m.view}`);
  assert.ok(m.scrolled[0] <= m.view[0] && m.scrolled[1] <= m.view[1], `${what}: no scroll bar (${m.scrolled} in ${m.view})`);
  const c = m.canvas;
  assert.ok(whole(c.width * m.ratio) && Math.round(c.width * m.ratio) === m.bench[0] * k
    && whole(c.height * m.ratio) && Math.round(c.height * m.ratio) === m.bench[1] * k,
  `${what}: the canvas's ${c.width} × ${c.height} CSS pixels are ${k} device pixels for each of ${m.bench}`);
  assert.ok(whole(c.left * m.ratio) && whole(c.top * m.ratio), `${what}: the canvas starts on a device pixel`);
  if (m.fitted) {
    const larger = (k + 1) / k;
    assert.ok(w.width * larger > m.view[0] || w.height * larger > m.view[1], `${what}: a larger whole scale would fit`);
  }
}

// A screenshot of the bench, in device pixels, against labsim's picture of
// the same bench with each pixel made a k × k square.
async function assertCrisp(page, m, picture, what) {
  const shot = lab.readPng(await page.screenshot({ type: 'png' }));
  const x0 = Math.round(m.canvas.left * m.ratio);
  const y0 = Math.round(m.canvas.top * m.ratio);
  const bad = [];
  for (let y = 0; y < picture.height * m.k && bad.length < 5; ++y) {
    for (let x = 0; x < picture.width * m.k && bad.length < 5; ++x) {
      const want = picture.pixels[Math.floor(y / m.k) * picture.width + Math.floor(x / m.k)];
      const got = shot.pixels[(y0 + y) * shot.width + x0 + x];
      if (got !== want) bad.push(`device pixel (${x}, ${y}): ${got.toString(16)} for ${want.toString(16)}`);
    }
  }
  assert.deepEqual(bad, [], what);
}

async function turn(page, device, landscape) {
  const [width, height] = landscape === (device.width > device.height)
    ? [device.width, device.height] : [device.height, device.width];
  await page.setViewport({
    width, height, deviceScaleFactor: device.scale, hasTouch: true, isMobile: !!device.mobile, isLandscape: landscape,
  });
}

for (const device of Devices) {
  test(`${device.name}: fitted and crisp in each orientation; a finger pours`, async (t) => {
    const { page } = await env.open(t, {
      width: device.width, height: device.height, scale: device.scale, touch: true, mobile: !!device.mobile,
    });
    const tube = (s) => lab.item(s, '#1');
    const slug = device.name.replace(/[^a-z0-9]+/gi, '-').replace(/-$/, '').toLowerCase();
    // Set up with the finger: each item moved at once.
    await page.tap('button[aria-label="Υλικά εργαστηρίου"]');
    await (await page.waitForSelector('#menu [role=menuitem] ::-p-text(Δοκιμαστικός σωλήνας)')).tap();
    await page.tap('button[aria-label="Υλικά εργαστηρίου"]');
    await (await page.waitForSelector('#menu [role=menuitem] ::-p-text(Νερό)')).tap();
    await lab.swipe(page, plus({ x: 1, y: 1 }, Grip), plus(BottleAt, Grip));
    await lab.swipe(page, plus({ x: 1, y: 1 }, TubeCentre), plus(TubeAt, TubeCentre));
    let s = await lab.state(page);
    const [tubeAt, bottleAt] = [place(tube(s)), place(lab.item(s, '#2'))];
    for (const [at, want] of [[tubeAt, TubeAt], [bottleAt, BottleAt]]) {
      assert.ok(Math.abs(at.x - want.x) <= 1 && Math.abs(at.y - want.y) <= 1, `${JSON.stringify(at)} near ${JSON.stringify(want)}`);
    }
    const picture = lab.labsim(['call CMTubeClick', 'call CMWaterClick', `leftmove #2 ${bottleAt.x - 1} ${bottleAt.y - 1}`,
      `leftmove #1 ${tubeAt.x - 1} ${tubeAt.y - 1}`]).bench;

    const landscape = device.width > device.height;
    for (const [i, k] of device.expect.entries()) {
      const what = `${device.name}, ${(i === 0) === landscape ? 'landscape' : 'portrait'}`;
      if (i > 0) {
        await turn(page, device, !landscape);
        await refitted(page, k);
      }
      await page.waitForFunction(() => true, { polling: 'raf' });
      const m = await measure(page);
      assertFitted(m, k, what);
      await assertCrisp(page, m, picture, what);
      if (Shots) await page.screenshot({ path: path.join(Shots, `fit-${slug}-${i === 0 ? 'first' : 'turned'}.png`) });
    }
    // The lesson goes on where it was, and a long press pours.
    s = await lab.state(page);
    assert.deepEqual(place(tube(s)), tubeAt);
    assert.equal(await lab.swipe(page, plus(bottleAt, Grip), plus(tubeAt, TubeCentre), { hold: 800 }), true);
    await lab.until(page, (st) => tube(st).Partner === '#2' && st.sound === 'pourliq.wav');
    await lab.until(page, (st) => tube(st).Amount >= 1);
    const foot = await lab.pagePoint(page, tubeAt.x + TubeFoot.x, tubeAt.y + TubeFoot.y);
    await page.touchscreen.tap(foot.x, foot.y);
    s = await lab.state(page);
    assert.deepEqual([tube(s).Partner, s.sound], [null, null]);
  });
}

// One page through resizes and zooms, refitted at once after each: the
// page's CSS size, device pixels per CSS pixel, and what it should give.
const Steps = [
  { width: 1366, height: 768, scale: 1, expect: 2 },
  { width: 1093, height: 614, scale: 1.25, expect: 2 }, // zoomed to 125 %
  { width: 911, height: 512, scale: 1.5, expect: 2 }, // 150 %
  { width: 1366, height: 768, scale: 1.1, expect: 2 }, // 110 %: 1502 device pixels across
  { width: 1821, height: 1024, scale: 0.75, expect: 2 }, // zoomed out to 75 %
  { width: 1366, height: 768, scale: 1, expect: 2 },
  { width: 700, height: 420, scale: 1, expect: 1 },
  // Smaller than the window: made smaller, the bench scrolls.
  { width: 400, height: 300, scale: 1, expect: 1, smaller: true },
  { width: 2560, height: 1440, scale: 1, expect: 3 },
];

test('resizes and zooms refit the window at once, always crisp and inside the page', async (t) => {
  const { page, errors } = await env.open(t, { width: 1366, height: 768 });
  await lab.choose(page, 'Ιώδιο');
  for (const step of Steps) {
    const what = `${step.width} × ${step.height} at ${step.scale}`;
    await page.setViewport({ width: step.width, height: step.height, deviceScaleFactor: step.scale });
    await refitted(page, step.expect);
    await page.waitForFunction(() => true, { polling: 'raf' });
    const m = await measure(page);
    assertFitted(m, step.expect, what);
    const bars = await page.$eval('#hbar', (b) => !b.hidden);
    assert.equal(bars, !!step.smaller, `${what}: the bench's scroll bars`);
    // The canvas holds the bench at the new scale: its pixels are the host's.
    const shown = await lab.benchPixels(page);
    const box = lab.item(await lab.state(page), '#1');
    assert.deepEqual([box.Left, box.Top], [1, 1]);
    assert.notEqual(shown.pixels[30 * shown.width + 30], 0xffffff, `${what}: the iodine shows`);
  }
  assert.deepEqual(errors, []);
});

test('actual size: chosen in the caption, remembered, and the caption carries the window within the page', async (t) => {
  const { page, context } = await env.open(t, { width: 1920, height: 1080 });
  assert.equal(await page.$eval('#fit', (b) => b.getAttribute('aria-label')), 'Πραγματικό μέγεθος');
  // Fitted, the caption does not move the window.
  const drag = async (dx, dy) => {
    const c = await page.$eval('#caption', (e) => e.getBoundingClientRect().toJSON());
    await page.mouse.move(c.left + 40, c.top + 8);
    await page.mouse.down();
    await page.mouse.move(c.left + 40 + dx, c.top + 8 + dy, { steps: 10 });
    await page.mouse.up();
  };
  const before = (await measure(page)).window;
  await drag(-100, -50);
  assert.deepEqual((await measure(page)).window, before);

  await page.click('#fit');
  let m = await measure(page);
  assert.equal(m.fitted, false);
  assertFitted(m, 1, 'actual size');
  assert.deepEqual([m.window.width, m.window.height], [540, 372]);
  assert.deepEqual([m.window.left, m.window.top], [(1920 - 540) >> 1, (1080 - 372) >> 1]);
  assert.equal(await page.$eval('#fit', (b) => b.getAttribute('aria-label')), 'Προσαρμογή στην οθόνη');

  // Carried by the caption, never past the page's edge.
  await drag(-100, -50);
  m = await measure(page);
  assert.deepEqual([m.window.left, m.window.top], [((1920 - 540) >> 1) - 100, ((1080 - 372) >> 1) - 50]);
  await drag(5000, 5000);
  m = await measure(page);
  assert.deepEqual([m.window.right, m.window.bottom], [1920, 1080]);
  // The laboratory knows where its window went: its menu opens beside its button.
  await page.click('button[aria-label="Υλικά εργαστηρίου"]');
  const [menuBox, clientBox] = await page.evaluate(() => ['#menu', '#client']
    .map((q) => document.querySelector(q).getBoundingClientRect().toJSON()));
  assert.deepEqual([menuBox.left, menuBox.top], [clientBox.left + 37 + 2, clientBox.top + 37 + 2]);
  await page.keyboard.press('Escape');
  // A smaller page keeps the window on it.
  await page.setViewport({ width: 1000, height: 700 });
  await page.waitForFunction(() => document.getElementById('window').getBoundingClientRect().right <= 1000);
  assertFitted(await measure(page), 1, 'actual size in a smaller page');

  // Remembered for the next visit; fitted again from the caption.
  const again = await env.open(t, { width: 1920, height: 1080, context });
  assert.equal((await measure(again.page)).fitted, false);
  await again.page.click('#fit');
  m = await measure(again.page);
  assertFitted(m, 2, 'fitted again');
  assert.equal(m.fitted, true);
});
