// A finger on the bench: a tap clicks, a finger that moves at once carries
// an item with the left button, and a long press (with its cue) followed by
// a move drags with the right button, so a pupil can pour with a finger.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const lab = require('./lab.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const { swipe } = lab;

test('a finger that moves at once moves the item; a tap on the materials button opens the menu', async (t) => {
  const { page } = await env.open(t, { touch: true });
  await page.tap('button[aria-label="Υλικά εργαστηρίου"]');
  await page.waitForSelector('#menu:not([hidden])');
  const [water] = await page.$$('#menu [role=menuitem] ::-p-text(Νερό)');
  await water.tap();
  const cue = await swipe(page, { x: 43, y: 72 }, { x: 143, y: 122 });
  assert.equal(cue, false);
  const bottle = lab.item(await lab.state(page), '#1');
  assert.deepEqual([bottle.Left, bottle.Top, bottle.HomeLeft, bottle.HomeTop, bottle.Moving], [101, 51, 0, 0, false]);
});

test('a long press, shown by its cue, then a move pours; a tap on the tube stops it', async (t) => {
  const { page } = await env.open(t, { touch: true });
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await swipe(page, { x: 43, y: 72 }, { x: 293, y: 92 });
  await swipe(page, { x: 13, y: 69 }, { x: 113, y: 219 });
  const cue = await swipe(page, { x: 293, y: 92 }, { x: 113, y: 219 }, { hold: 800 });
  assert.equal(cue, true);
  assert.equal(await page.$eval('#cue', (c) => c.hidden), true);
  let s = await lab.until(page, (st) => lab.item(st, '#1').Partner === '#2' && st.sound === 'pourliq.wav');
  await page.waitForFunction(() => window.orventila.sound() === 'pourliq.wav');
  await lab.until(page, (st) => lab.item(st, '#1').Amount >= 1);
  const foot = await lab.pagePoint(page, 113, 276);
  await page.touchscreen.tap(foot.x, foot.y);
  s = await lab.state(page);
  assert.deepEqual([lab.item(s, '#1').Partner, s.sound, lab.item(s, '#2').Left, lab.item(s, '#2').Top], [null, null, 251, 21]);
});

test('a long press lifted without moving drags nothing; no context menu shows', async (t) => {
  const { page } = await env.open(t, { touch: true });
  await lab.choose(page, 'Ιώδιο');
  const menus = page.evaluate(() => new Promise((resolve) => {
    let shown = 0;
    window.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) ++shown; });
    setTimeout(() => resolve(shown), 1500);
  }));
  const at = await lab.pagePoint(page, 39, 30);
  await page.touchscreen.touchStart(at.x, at.y);
  await new Promise((r) => setTimeout(r, 800));
  await page.touchscreen.touchEnd();
  assert.equal(await menus, 0);
  const box = lab.item(await lab.state(page), '#1');
  assert.deepEqual([box.Left, box.Top, box.Partner, box.HomeLeft, box.HomeTop], [1, 1, null, 1, 1]);
});

test('a pen follows the same rules as a finger', async (t) => {
  const { page } = await env.open(t);
  await lab.choose(page, 'Ζάχαρη');
  const cdp = await page.createCDPSession();
  const pen = async (type, at, buttons) => {
    const p = await lab.pagePoint(page, at.x, at.y);
    await cdp.send('Input.dispatchMouseEvent', {
      type, x: p.x, y: p.y, button: 'left', buttons, clickCount: type === 'mouseMoved' ? 0 : 1, pointerType: 'pen',
    });
  };
  const stroke = async (from, to, hold) => {
    await pen('mousePressed', from, 1);
    if (hold > 0) await new Promise((r) => setTimeout(r, hold));
    for (let i = 1; i <= 10; ++i) {
      await pen('mouseMoved', { x: from.x + ((to.x - from.x) * i) / 10, y: from.y + ((to.y - from.y) * i) / 10 }, 1);
    }
    await pen('mouseReleased', to, 0);
  };
  // At once: a move with the left button, which saves no home.
  await stroke({ x: 39, y: 30 }, { x: 139, y: 30 }, 0);
  let box = lab.item(await lab.state(page), '#1');
  assert.deepEqual([box.Left, box.Top, box.HomeLeft, box.HomeTop], [101, 1, 0, 0]);
  // Held still first: a right drag, refused by the bench, which saved the home.
  await stroke({ x: 139, y: 30 }, { x: 300, y: 200 }, 800);
  box = lab.item(await lab.state(page), '#1');
  assert.deepEqual([box.Left, box.Top, box.HomeLeft, box.HomeTop], [101, 1, 101, 1]);
});
