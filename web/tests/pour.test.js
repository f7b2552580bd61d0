// Pouring in the page on the browser's clock: the bench matches labsim's
// picture of the same script, salt dissolves, the sound follows the pour,
// a stalled page catches up without a burst, and a double-density screen
// shows every bench pixel as a crisp square.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const lab = require('./lab.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

// The same hand in the page and in labsim: a tube and a water bottle moved
// apart, the bottle dragged onto the tube.
const TubeAt = { x: 101, y: 151 };
const TubeCentre = { x: 113, y: 219 };
const TubeFoot = { x: 113, y: 276 }; // a point of the tube that the tilted bottle leaves free
const Setup = ['call CMTubeClick', 'call CMWaterClick', 'leftmove #2 250 20', 'leftmove #1 100 150'];

async function setUp(page) {
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, TubeCentre, 'left');
  const s = await lab.state(page);
  assert.deepEqual([lab.item(s, '#1').Left, lab.item(s, '#1').Top], [TubeAt.x, TubeAt.y]);
}

const tube = (s) => lab.item(s, '#1');

test('a right drag pours water into a tube; the bench is labsim\'s picture of the same script', async (t) => {
  const { page } = await env.open(t);
  await setUp(page);
  assert.equal(await page.evaluate(() => window.orventila.sound()), null);
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  let s = await lab.until(page, (st) => tube(st).Partner === '#2' && st.sound === 'pourliq.wav');
  // The wave file loops through Web Audio, started by the pour itself.
  await page.waitForFunction(() => window.orventila.sound() === 'pourliq.wav');
  assert.equal(await page.evaluate(() => window.orventila.audioState()), 'running');

  // A page that stalls for three seconds (as a hidden tab's timers do)
  // catches up with one tick, not thirty.
  const [stalled, caughtUp] = await page.evaluate(async () => {
    const amount = () => window.orventila.state().items.find((i) => i.id === '#1').Amount;
    const before = amount();
    const end = performance.now() + 3000;
    while (performance.now() < end) { /* busy */ }
    await new Promise((r) => setTimeout(r, 30));
    return [before, amount()];
  });
  assert.ok(caughtUp - stalled >= 0.5 && caughtUp - stalled <= 1, `${stalled} -> ${caughtUp}`);

  s = await lab.until(page, (st) => tube(st).Amount >= 6);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  s = await lab.state(page);
  assert.equal(tube(s).Partner, null);
  assert.equal(s.sound, null);
  assert.equal(await page.evaluate(() => window.orventila.sound()), null);
  const poured = tube(s).Amount;
  assert.equal(lab.item(s, '#2').Amount, 250 - poured);

  const ticks = poured / 0.5;
  const { bench, out } = lab.labsim([...Setup, 'drag #2 #1', `wait ${ticks * 100}`,
    `press left ${TubeFoot.x} ${TubeFoot.y}`, `release left ${TubeFoot.x} ${TubeFoot.y}`, 'item #1']);
  assert.equal(out.find((l) => l.item).item.Amount, poured);
  await page.waitForFunction(() => true, { polling: 'raf' });
  const shown = await lab.benchPixels(page);
  assert.deepEqual(lab.differences(shown, bench), []);
  // And the water shows: the tube is not drawn as an empty one.
  const empty = lab.labsim(Setup).bench;
  assert.notDeepEqual(lab.region(shown, TubeAt.x, TubeAt.y, 24, 137), lab.region(empty, TubeAt.x, TubeAt.y, 24, 137));
});

test('salt poured into water dissolves over time, with its own sound', async (t) => {
  const { page } = await env.open(t);
  await setUp(page);
  await lab.choose(page, 'Χλωριούχο νάτριο (αλάτι)');
  await lab.drag(page, { x: 39, y: 30 }, { x: 339, y: 230 }, 'left');
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  // Water enough to dissolve the salt even when a loaded machine lands the
  // stopping click a few pour steps late.
  await lab.until(page, (st) => tube(st).Amount >= 6);
  await lab.click(page, TubeFoot.x, TubeFoot.y);

  await lab.drag(page, { x: 339, y: 230 }, TubeCentre);
  let s = await lab.until(page, (st) => st.sound === 'poursol.wav' && tube(st).SolidTotal >= 0.5);
  await page.waitForFunction(() => window.orventila.sound() === 'poursol.wav');
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  s = await lab.state(page);
  assert.equal(s.sound, null);
  assert.equal(tube(s).Hint, 'Νερό, Χλωριούχο νάτριο');
  assert.equal(tube(s).Material.Code, 8);
  assert.ok(tube(s).Solid > 0, 'some salt lies undissolved when the pour stops');
  // The tube's timer dissolves the rest and then frees itself.
  s = await lab.until(page, (st) => tube(st).Solid === 0 && tube(st).Timer === false);
  assert.equal(tube(s).SolidTotal > 0, true);
});

test('a double-density screen shows each bench pixel as a crisp square of four', async (t) => {
  const { page } = await env.open(t, { scale: 2 });
  await setUp(page);
  const box = await lab.benchBox(page);
  assert.deepEqual([box.width, box.height, box.scale], [499, 348, 2]);
  const crisp = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let y = 0; y < c.height; ++y) {
      for (let x = 0; x < c.width; ++x) {
        const i = (y * c.width + x) * 4;
        const j = (((y >> 1) << 1) * c.width + ((x >> 1) << 1)) * 4;
        if (d[i] !== d[j] || d[i + 1] !== d[j + 1] || d[i + 2] !== d[j + 2]) return [x, y];
      }
    }
    return true;
  });
  assert.equal(crisp, true);
  assert.deepEqual(lab.differences(await lab.benchPixels(page), lab.labsim(Setup).bench), []);
});

// The bench drawn at one scale shows whole at the next: what was drawn at
// scale 1 (straight onto the canvas) is all there at 2 and back at 1, and
// what was drawn at 2 is there at 1.
test('a change of scale shows the whole bench as it was drawn, back and forth', async (t) => {
  const { page } = await env.open(t);
  const scaled = async (width, height, k) => {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.waitForFunction((want) => window.orventila.scale() === want, {}, k);
  };
  // The bench once the frames that were asked for are drawn.
  const shown = async () => {
    for (let i = 0; i < 2; ++i) await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
    return lab.benchPixels(page);
  };
  assert.equal(await page.evaluate(() => window.orventila.scale()), 1);
  await setUp(page);
  const setUpBench = lab.labsim(Setup).bench;
  for (const [width, height, k] of [[1366, 768, 2], [800, 600, 1], [1366, 768, 2]]) {
    await scaled(width, height, k);
    assert.deepEqual(lab.differences(await shown(), setUpBench), [], `at scale ${k}`);
  }
  // Poured and stopped at scale 2, then seen at 1.
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (st) => tube(st).Amount >= 1);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  const poured = await shown();
  assert.notDeepEqual(lab.region(poured, TubeAt.x, TubeAt.y, 24, 137), lab.region(setUpBench, TubeAt.x, TubeAt.y, 24, 137));
  await scaled(800, 600, 1);
  assert.deepEqual(lab.differences(await shown(), poured), []);
  // And poured again at 1, then seen at 2.
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (st) => tube(st).Amount >= 2);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  const again = await shown();
  assert.notDeepEqual(again.pixels, poured.pixels);
  await scaled(1366, 768, 2);
  assert.deepEqual(lab.differences(await shown(), again), []);
});
