// At rest, nothing runs: after a stir, with the rod's and a strip's timers
// kept by the laboratory, the page wakes for nothing and draws nothing; no
// interval lives from the page's start, the notebook's only while it shows.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const lab = require('./lab.js');
const idle = require('./idle.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

test('at rest after a stir no timer wakes the page and nothing is drawn for two seconds', async (t) => {
  const { page } = await env.open(t, { address: idle.linkTo(idle.StirBench) });
  await idle.stir(page);
  let s = await lab.state(page);
  // What the laboratory keeps: the rod's timer and the strip's tube's.
  assert.equal(lab.item(s, '#5').Stirring, false);
  assert.equal(lab.item(s, '#5').Timer, true);
  assert.equal(lab.item(s, '#3').Paper, '#4');
  assert.equal(lab.item(s, '#3').Timer, true);
  // The last change is kept (half a second later, more on a slow machine)
  // and the tooltip's wait is over.
  await new Promise((r) => setTimeout(r, 3000));
  await idle.countPage(page);
  const from = await idle.labCounts(page);
  assert.equal(from.awake, false, 'a live timer is awake');
  await new Promise((r) => setTimeout(r, 2000));
  const to = await idle.labCounts(page);
  const counts = await page.evaluate(() => window.idleCounts());
  assert.deepEqual(counts, { timeouts: 0, frames: 0, draws: 0 });
  for (const key of ['wakeups', 'frames', 'draws', 'saves']) assert.equal(to[key] - from[key], 0, key);

  // And the laboratory still works: a pour wakes it, draws and is kept.
  await lab.drag(page, { x: 293, y: 92 }, { x: 213, y: 219 });
  s = await lab.until(page, (st) => lab.item(st, '#3').Amount >= 2);
  const during = await idle.labCounts(page);
  assert.ok(during.wakeups > to.wakeups && during.draws > to.draws, JSON.stringify(during));
});

// Keeps the intervals the page sets and has not cleared: window.liveIntervals.
function watchIntervals() {
  const live = new Set();
  const set = window.setInterval;
  const clear = window.clearInterval;
  window.setInterval = function (...a) {
    const id = set.apply(this, a);
    live.add(id);
    return id;
  };
  window.clearInterval = function (id) {
    live.delete(id);
    return clear.call(this, id);
  };
  window.liveIntervals = live;
}

test('no interval lives in a fresh page; the notebook\'s graph has one only while the notebook shows', async (t) => {
  // Wide enough for the notebook beside the window, its button free.
  const { page } = await env.open(t, { init: watchIntervals, width: 1300 });
  const live = () => page.evaluate(() => window.liveIntervals.size);
  const button = 'button[aria-label="Τετράδιο εργαστηρίου"]';
  assert.equal(await live(), 0);
  for (const close of [() => page.click('#notebook-close'), () => page.click(button)]) {
    await page.click(button);
    await page.waitForSelector('#notebook:not([hidden])');
    assert.equal(await live(), 1);
    await close();
    await page.waitForSelector('#notebook', { hidden: true });
    assert.equal(await live(), 0);
  }
});
