// The page at rest and hidden: its sound system runs only while a sound
// plays (resting two seconds after the last), and a hidden page pauses the laboratory (a pour waits, silent)
// until it shows again.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const lab = require('./lab.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const TubeCentre = { x: 113, y: 219 };
const TubeFoot = { x: 113, y: 276 };

async function setUp(page) {
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, TubeCentre, 'left');
}

const audioState = (page) => page.evaluate(() => window.orventila.audioState());
const amount = async (page) => lab.item(await lab.state(page), '#1').Amount;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The page hidden or shown as a browser does when its tab goes to the back
// or comes to the front.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('the sound system is suspended at rest and runs only while a pour sounds', async (t) => {
  const { page } = await env.open(t);
  await setUp(page);
  // Made by the first press, and soon at rest.
  await page.waitForFunction(() => window.orventila.audioState() === 'suspended', { timeout: 6000 });
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await page.waitForFunction(() => window.orventila.sound() === 'pourliq.wav');
  await page.waitForFunction(() => window.orventila.audioState() === 'running', { timeout: 3000 });
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  // Still running for a pour that may follow at once, then at rest.
  assert.equal(await audioState(page), 'running');
  await page.waitForFunction(() => window.orventila.audioState() === 'suspended', { timeout: 6000 });
  // Presses that make no sound leave it at rest.
  await lab.click(page, 300, 300);
  await page.keyboard.press('Escape');
  await pause(300);
  assert.equal(await audioState(page), 'suspended');
});

test('a hidden page pauses a pour and its sound; shown again, both go on', async (t) => {
  const { page } = await env.open(t);
  await setUp(page);
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (st) => lab.item(st, '#1').Amount >= 1 && st.sound === 'pourliq.wav');
  await page.waitForFunction(() => window.orventila.audioState() === 'running', { timeout: 3000 });

  await setHidden(page, true);
  const hiddenAt = await amount(page);
  await page.waitForFunction(() => window.orventila.audioState() === 'suspended', { timeout: 3000 });
  await pause(1500);
  const s = await lab.state(page);
  assert.equal(lab.item(s, '#1').Amount, hiddenAt, 'no water poured while hidden');
  assert.equal(s.sound, 'pourliq.wav', 'the pour goes on, waiting');
  assert.equal(await audioState(page), 'suspended');

  await setHidden(page, false);
  await page.waitForFunction(() => window.orventila.audioState() === 'running', { timeout: 3000 });
  // Shown again, it goes on at its own pace, with no burst for the time it was hidden.
  await pause(500);
  const after = await amount(page);
  assert.ok(after > hiddenAt && after - hiddenAt <= 4, `${hiddenAt} -> ${after} in half a second`);
  await lab.click(page, TubeFoot.x, TubeFoot.y);
  assert.equal((await lab.state(page)).sound, null);
});

test('a page first shown in a hidden tab waits until it is shown', async (t) => {
  const context = await env.browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
  });
  await page.goto(env.url, { waitUntil: 'load' });
  await lab.ready(page);
  await setUp(page);
  await lab.drag(page, { x: 293, y: 92 }, TubeCentre);
  await lab.until(page, (st) => lab.item(st, '#1').Partner === '#2');
  await pause(1000);
  assert.equal(await amount(page), 0, 'no water poured while hidden');
  await setHidden(page, false);
  await lab.until(page, (st) => lab.item(st, '#1').Amount >= 1);
});
