// The bench for every pupil, in headless Chromium: what a screen reader
// finds (Chromium's accessibility tree), the live region, a lesson by
// keyboard alone, axe-core's checks, contrast, and a finger's feedback.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const lab = require('./lab.js');

const Shots = process.env.ORVENTILA_SCREENSHOTS; // a folder for the pictures, when asked

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

// Does the laboratory of this build answer with the given entry point?
const exported = (page, name) => page.evaluate((n) => typeof Module['_' + n] === 'function', name);

// Chromium's accessibility tree, as a screen reader gets it: the nodes that are not ignored.
async function axTree(page) {
  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const value = (v) => (v && v.value !== undefined ? String(v.value) : '');
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: value(n.role), name: value(n.name), description: value(n.description),
    properties: Object.fromEntries((n.properties || []).map((p) => [p.name, value(p.value)])),
  }));
}

// The page's list of the bench's items, once it shows what the laboratory tells now.
async function benchItems(page) {
  await page.evaluate(() => Module.access.sync());
  return page.evaluate(() => window.orventila.benchItems());
}

// A tube and a bottle of water, the bottle moved right and the tube down, as a pupil sets them.
async function tubeAndWater(page) {
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, { x: 113, y: 219 }, 'left');
}

const Greek = /[\u0370-\u03ff]/;

test('after a pour every item is in the accessibility tree with its Greek name and what it holds', async (t) => {
  const { page } = await env.open(t);
  if (!(await exported(page, 'lab_items_json'))) {
    t.skip('this build of the laboratory does not list its items');
    return;
  }
  await tubeAndWater(page);
  await lab.drag(page, { x: 293, y: 92 }, { x: 113, y: 219 });
  await lab.until(page, (s) => lab.item(s, '#1').Amount >= 1);
  await lab.click(page, 113, 276); // stops the pour
  const s = await lab.state(page);
  const items = await benchItems(page);
  const tree = await axTree(page);
  const bench = tree.find((n) => n.role === 'application');
  assert.equal(bench && bench.name, 'Πάγκος εργαστηρίου');
  assert.deepEqual(tree.filter((n) => n.role === 'Canvas'), [], 'the bare canvas is not there');
  assert.equal(items.length, s.items.length);
  // Each named by what it is and what it holds, as the laboratory describes it.
  const shown = items.map((i) => tree.find((n) => n.role === 'button' && n.name === i.description));
  assert.ok(shown.every(Boolean), JSON.stringify(items));
  assert.deepEqual(items.map((i) => i.name).sort(), ['Κάδος', 'Μπουκάλι νερού 1', 'Σωλήνας 1']);
  for (const i of items) assert.ok(i.description.startsWith(i.name), i.description);
  // The tube now says that it holds water.
  assert.match(items.find((i) => i.name === 'Σωλήνας 1').description, /Νερό/);
  assert.match(items.find((i) => i.name === 'Σωλήνας 1').description, Greek);
  // Each item lies over its picture, where a finger exploring the screen finds it.
  const boxes = await page.$$eval('#bench-items > [role=button]', (es) => es.map((e) => [e.dataset.name,
    e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight]));
  for (const i of s.items) {
    const name = i.id === 'bin' ? 'Κάδος' : i.class === 'TTube' ? 'Σωλήνας 1' : 'Μπουκάλι νερού 1';
    assert.deepEqual(boxes.find((b) => b[0] === name), [name, i.Left, i.Top, i.Width, i.Height], name);
  }
});

test('the live region is polite and announce says a text, the same text again too', async (t) => {
  const { page } = await env.open(t);
  const node = () => page.$eval('#announce', (e) => [e.getAttribute('aria-live'), e.getAttribute('role'), e.textContent]);
  assert.deepEqual(await node(), ['polite', 'status', '']);
  await page.evaluate(() => {
    window.said = [];
    const region = document.getElementById('announce');
    new MutationObserver(() => window.said.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
  });
  await page.evaluate(() => window.orventila.announce('Το νερό αδειάζει στον σωλήνα.'));
  assert.deepEqual(await node(), ['polite', 'status', 'Το νερό αδειάζει στον σωλήνα.']);
  // Screen readers read a change: the same text is emptied, then set again.
  await page.evaluate(() => window.orventila.announce('Το νερό αδειάζει στον σωλήνα.'));
  await page.waitForFunction(() => window.said.length === 3);
  assert.deepEqual(await page.evaluate(() => window.said), ['Το νερό αδειάζει στον σωλήνα.', '', 'Το νερό αδειάζει στον σωλήνα.']);
  const live = (await axTree(page)).find((n) => n.properties.live === 'polite');
  assert.ok(live, 'a polite live region in the accessibility tree');
  // Not seen, but not taken out of the page either.
  const box = await page.$eval('#announce', (e) => [getComputedStyle(e).display, getComputedStyle(e).visibility]);
  assert.deepEqual(box, ['block', 'visible']);
});

// Presses key (with Shift when asked) and waits for the page to settle.
async function press(page, key, shift = false) {
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  if (shift) await page.keyboard.up('Shift');
}

// Presses Tab (or Shift+Tab) until test holds for the focused element, within a few presses.
async function tabTo(page, test, back = false, what = 'the wanted element') {
  for (let i = 0; i < 12; ++i) {
    if (await page.evaluate(test)) return;
    await press(page, 'Tab', back);
  }
  throw new Error(`Tab never reached ${what}`);
}

// The name of the bench's item that has the page's focus, or null.
const focusedItem = async (page) => {
  await page.evaluate(() => Module.access.sync());
  return page.evaluate(() => {
    const e = document.activeElement;
    return e && e.parentElement && e.parentElement.id === 'bench-items' ? e.dataset.name : null;
  });
};

// Tab on the bench until the page's focus is on the item of that name: the
// laboratory's focus, or while an item is held up, the one chosen to take it.
async function focusItem(page, name) {
  // (Past the last item Tab goes round the page's other parts first.)
  for (let i = 0; i < 16; ++i) {
    if ((await focusedItem(page)) === name) return;
    await press(page, 'Tab');
  }
  throw new Error(`Tab never reached ${name} on the bench`);
}

test('a lesson by keyboard alone: a tube and water, a pour, its stop, the tube thrown away', async (t) => {
  const { page } = await env.open(t);
  if (!(await exported(page, 'lab_key')) || !(await exported(page, 'lab_items_json'))) {
    t.skip('this build of the laboratory answers no keys');
    return;
  }
  await page.evaluate(() => {
    window.pointerEvents = 0;
    for (const type of ['mousedown', 'mousemove', 'mouseup', 'pointerdown', 'pointermove', 'pointerup', 'touchstart', 'wheel']) {
      window.addEventListener(type, () => { ++window.pointerEvents; }, true);
    }
  });
  const menuButton = () => document.activeElement && document.activeElement.getAttribute('aria-label') === 'Υλικά εργαστηρίου';
  const make = async (downs) => {
    await tabTo(page, menuButton, false, 'the materials button');
    await press(page, 'Enter');
    await page.waitForSelector('#menu:not([hidden])');
    for (let i = 0; i < downs; ++i) await press(page, 'ArrowDown');
    await press(page, 'Enter');
  };
  await make(0); // a tube
  await make(3); // water
  let s = await lab.state(page);
  assert.deepEqual(s.items.map((i) => i.class).sort(), ['TTube', 'TWastesBox', 'TWaterBottle']);

  // Back onto the bench; the bottle, on top, to the right, the tube down and right.
  await tabTo(page, () => document.getElementById('bench-items').contains(document.activeElement), true, 'the bench');
  await focusItem(page, 'Μπουκάλι νερού 1');
  for (let i = 0; i < 40 && lab.item(await lab.state(page), '#2').Left < 200; ++i) await press(page, 'ArrowRight', true);
  s = await lab.state(page);
  assert.ok(lab.item(s, '#2').Left >= 200, 'the arrows moved the bottle');
  assert.equal(await focusedItem(page), 'Μπουκάλι νερού 1');
  await focusItem(page, 'Σωλήνας 1');
  for (let i = 0; i < 6; ++i) {
    await press(page, 'ArrowDown', true);
    await press(page, 'ArrowRight', true);
  }
  s = await lab.state(page);
  assert.deepEqual([lab.item(s, '#1').Left, lab.item(s, '#1').Top], [1 + 6 * 16, 1 + 6 * 16]);
  await focusItem(page, 'Μπουκάλι νερού 1');

  // Picked up, the tube chosen as the target, dropped there: the pour.
  await press(page, ' ');
  assert.deepEqual((await benchItems(page)).filter((i) => i.picked).map((i) => i.name), ['Μπουκάλι νερού 1']);
  await focusItem(page, 'Σωλήνας 1');
  if (Shots) await page.screenshot({ path: path.join(Shots, 'keyboard-pour.png'), clip: await benchClip(page) });
  await press(page, 'Enter');
  await lab.until(page, (st) => lab.item(st, '#1').Partner === '#2' && lab.item(st, '#1').Amount >= 1);

  // Enter on the tube stops it; Delete throws the tube away.
  await focusItem(page, 'Σωλήνας 1');
  await press(page, 'Enter');
  s = await lab.until(page, (st) => lab.item(st, '#1').Partner === null && st.sound === null);
  await press(page, 'Delete');
  s = await lab.until(page, (st) => !lab.item(st, '#1'));
  assert.deepEqual(s.items.map((i) => i.class).sort(), ['TWastesBox', 'TWaterBottle']);
  assert.equal(await page.evaluate(() => window.pointerEvents), 0, 'no mouse, pointer or touch event at all');
  // The focus is still on the bench, on an item that exists.
  const focused = await focusedItem(page);
  assert.ok(focused === null || ['Κάδος', 'Μπουκάλι νερού 1'].includes(focused), focused);
  assert.ok(await page.evaluate(() => document.getElementById('bench-items').contains(document.activeElement)));
});

test('the bench takes only its own keys and never traps Tab', async (t) => {
  const { page } = await env.open(t);
  if (!(await exported(page, 'lab_key')) || !(await exported(page, 'lab_items_json'))) {
    t.skip('this build of the laboratory answers no keys');
    return;
  }
  await lab.choose(page, 'Ζάχαρη');
  await page.focus('#bench-items');
  const prevented = await page.evaluate(() => {
    const out = {};
    for (const key of ['Tab', 'ArrowLeft', 'ArrowUp', 'Enter', ' ', 'Escape', 'a', 'PageDown', 'Home', 'F5']) {
      const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      document.activeElement.dispatchEvent(e);
      out[key] = e.defaultPrevented;
    }
    return out;
  });
  assert.deepEqual(prevented, {
    Tab: true, ArrowLeft: true, ArrowUp: true, Enter: true, ' ': true, Escape: true, a: false, PageDown: false, Home: false, F5: false,
  });
  // Tab past the last item leaves the bench for the panel's buttons.
  await page.focus('#bench-items');
  await tabTo(page, () => !document.getElementById('bench-items').contains(document.activeElement), false, 'out of the bench');
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BUTTON');
});

// The bench's rectangle on the page, with a margin, for pictures.
async function benchClip(page) {
  const b = await lab.benchBox(page);
  return { x: b.x - 4, y: b.y - 4, width: b.width + 8, height: b.height + 8 };
}

// WCAG's contrast ratio of two colours given as CSS rgb() strings.
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('the buttons\' edges and the focus marks stand out 3:1 from what is around them', async (t) => {
  const { page } = await env.open(t);
  await page.hover('button[aria-label="Καθάρισμα εργαστηρίου"]');
  const edges = await page.$$eval('button.button', (bs) => bs.map((b) => {
    const s = getComputedStyle(b);
    return [b.getAttribute('aria-label'), s.borderRightColor, s.borderBottomColor, getComputedStyle(b.parentElement).backgroundColor];
  }));
  for (const [name, right, bottom, around] of edges) {
    if (right === 'rgba(0, 0, 0, 0)') continue; // a flat button at rest has no edge
    assert.ok(contrast(right, around) >= 3, `${name}: ${right} on ${around}`);
    assert.ok(contrast(bottom, around) >= 3, `${name}: ${bottom} on ${around}`);
  }
  // The bench's focus mark, in the pixels on the screen: its rings against the white bench.
  await page.focus('#bench-items');
  const b = await lab.benchBox(page);
  const shot = await page.screenshot({ clip: { x: b.x + 100, y: b.y, width: 1, height: 8 }, encoding: 'binary' });
  const colours = await page.evaluate(async (bytes) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    const c = new OffscreenCanvas(image.width, image.height);
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, image.width, image.height).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push(`rgb(${d[i]}, ${d[i + 1]}, ${d[i + 2]})`);
    return out;
  }, Array.from(shot));
  assert.ok(contrast(colours[0], colours[7]) >= 3, `the mark ${colours[0]} on the bench ${colours[7]}`);
  assert.ok(contrast(colours[0], colours[3]) >= 3, `the mark's rings ${colours[0]} and ${colours[3]}`);
  if (!Shots || !(await exported(page, 'lab_key'))) return;
  // An item's mark, for the eye.
  await page.evaluate(() => Module.access.sync());
  await lab.choose(page, 'Ζάχαρη');
  await page.focus('#bench-items');
  await press(page, 'Tab');
  await page.waitForFunction(() => document.activeElement.parentElement.id === 'bench-items');
  for (let i = 0; i < 4; ++i) {
    await press(page, 'ArrowDown', true);
    await press(page, 'ArrowRight', true);
  }
  await new Promise((r) => setTimeout(r, 200));
  await page.screenshot({ path: path.join(Shots, 'focus-mark.png'), clip: await benchClip(page) });
});

// axe-core's violations of impact serious or critical on the page as it is now.
async function seriousViolations(page) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

test('axe-core finds nothing serious: the page, its menu, an item on the bench, a message box', async (t) => {
  const { page } = await env.open(t);
  assert.deepEqual(await seriousViolations(page), []);
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await page.evaluate(() => Module.access.sync());
  assert.deepEqual(await seriousViolations(page), []);
  await page.click('button[aria-label="Υλικά εργαστηρίου"]');
  await page.waitForSelector('#menu:not([hidden])');
  assert.equal(await page.$eval('#menu', (m) => m.getAttribute('aria-label')), 'Υλικά εργαστηρίου');
  assert.deepEqual(await seriousViolations(page), []);
  await page.keyboard.press('Escape');
  await page.keyboard.press('F1');
  await page.waitForSelector('#message[open]');
  assert.deepEqual(await seriousViolations(page), []);
});

test('F1 and the caption\'s button show the help; a message box is a labelled modal alert', async (t) => {
  const { page } = await env.open(t);
  const help = await page.evaluate(() => Module.access.texts.help);
  for (const open of [() => page.keyboard.press('F1'), () => page.click('#help-button')]) {
    await open();
    await page.waitForSelector('#message[open]');
    const box = await page.$eval('#message', (d) => [d.getAttribute('role'), d.getAttribute('aria-modal'),
      document.getElementById(d.getAttribute('aria-labelledby')).textContent,
      document.getElementById(d.getAttribute('aria-describedby')).textContent]);
    assert.deepEqual(box.slice(0, 3), ['alertdialog', 'true', 'Ορβεντίλα']);
    // The laboratory's help on its keys first, when it answers them; then the page's on touch.
    const keys = await exported(page, 'lab_key');
    assert.equal(box[3] === help, !keys, box[3]);
    assert.ok(box[3].endsWith('\n\n' + help) || !keys, box[3]);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#message:not([open])');
  }
  // The button is seen, with its name; the bench is described by the hint to press F1.
  const button = await page.$eval('#help-button', (b) => [b.textContent, b.title, b.offsetWidth > 0]);
  assert.deepEqual(button, ['Βοήθεια F1', 'Βοήθεια για τα πλήκτρα και την αφή', true]);
  const tree = await axTree(page);
  assert.equal(tree.find((n) => n.role === 'application').description, 'Πάτησε F1 για βοήθεια με τα πλήκτρα και την αφή.');
});

// --- a finger ------------------------------------------------------------------------

test('a long press that does not move shows the item\'s hint above the finger, and keeps it a while', async (t) => {
  const { page } = await env.open(t, { touch: true });
  await lab.choose(page, 'Ιώδιο');
  const expected = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._lab_hint_at(39, 30))).hint);
  assert.match(expected, Greek);
  const at = await lab.pagePoint(page, 39, 30);
  await page.touchscreen.touchStart(at.x, at.y);
  await page.waitForSelector('#tooltip:not([hidden])', { timeout: 5000 });
  const tip = await page.$eval('#tooltip', (e) => [e.textContent, e.getBoundingClientRect().bottom]);
  assert.equal(tip[0], expected);
  assert.ok(tip[1] < at.y - 20, `the hint ends at ${tip[1]}, above the finger at ${at.y}`);
  await page.touchscreen.touchEnd();
  assert.equal(await page.$eval('#tooltip', (e) => e.hidden), false);
  await page.waitForSelector('#tooltip[hidden]', { timeout: 6000 });
});

test('a pouring finger\'s cue follows it and tells an item that takes the water from one that does not', async (t) => {
  const { page } = await env.open(t, { touch: true });
  await tubeAndWater(page);
  await lab.choose(page, 'Χλωριούχο νάτριο (αλάτι)');
  const a = await lab.pagePoint(page, 293, 92);
  await page.touchscreen.touchStart(a.x, a.y);
  await page.waitForSelector('#cue:not([hidden])', { timeout: 5000 });
  const cases = [
    { name: 'the tube', at: { x: 113, y: 219 }, drop: 'yes', shot: 'touch-cue-accept.png' },
    { name: 'the salt box', at: { x: 39, y: 30 }, drop: 'no', shot: 'touch-cue-refuse.png' },
    { name: 'the tube again', at: { x: 120, y: 230 }, drop: 'yes', shot: null },
  ];
  let from = a;
  for (const c of cases) {
    const to = await lab.pagePoint(page, c.at.x, c.at.y);
    for (let i = 1; i <= 10; ++i) await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / 10, from.y + ((to.y - from.y) * i) / 10);
    from = to;
    // A finger's moves reach the page at its next frame.
    await page.waitForFunction((x, y) => {
      const r = document.getElementById('cue').getBoundingClientRect();
      return Math.abs(r.left + r.width / 2 - x) <= 1 && Math.abs(r.top + r.height / 2 - y) <= 1;
    }, { timeout: 5000 }, to.x, to.y).catch(() => {});
    const cue = await page.$eval('#cue', (e) => {
      const r = e.getBoundingClientRect();
      return { drop: e.dataset.drop, x: r.left + r.width / 2, y: r.top + r.height / 2, hidden: e.hidden, after: getComputedStyle(e, '::after').content };
    });
    assert.equal(cue.hidden, false, c.name);
    assert.equal(cue.drop, c.drop, c.name);
    assert.equal(cue.after, c.drop === 'yes' ? '"✓"' : '"✕"', c.name);
    assert.ok(Math.abs(cue.x - to.x) <= 1 && Math.abs(cue.y - to.y) <= 1, `${c.name}: the cue at ${cue.x},${cue.y}, the finger at ${to.x},${to.y}`);
    if (Shots && c.shot) await page.screenshot({ path: path.join(Shots, c.shot), clip: await benchClip(page) });
  }
  // Lifted over the salt box: refused, nothing poured, the cue gone.
  const box = await lab.pagePoint(page, 39, 30);
  for (let i = 1; i <= 10; ++i) await page.touchscreen.touchMove(from.x + ((box.x - from.x) * i) / 10, from.y + ((box.y - from.y) * i) / 10);
  await page.touchscreen.touchEnd();
  assert.equal(await page.$eval('#cue', (e) => e.hidden), true);
  const s = await lab.state(page);
  assert.deepEqual([lab.item(s, '#1').Partner, s.sound], [null, null]);
});

test('menu rows are at least 24 pixels high on a touch screen', async (t) => {
  const { page } = await env.open(t, { touch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'pointer', value: 'coarse' }, { name: 'any-pointer', value: 'coarse' }] });
  assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
  await page.tap('button[aria-label="Υλικά εργαστηρίου"]');
  await page.waitForSelector('#menu:not([hidden])');
  const heights = await page.$$eval('#menu [role=menuitem]', (es) => es.map((e) => e.getBoundingClientRect().height));
  assert.equal(heights.length, 10);
  for (const h of heights) assert.ok(h >= 24, `a row ${h} px high`);
});

test('while water pours the list follows it within the repaints\' own frames, never in a frame of its own', async (t) => {
  const { page } = await env.open(t);
  await lab.pourWater(page);
  // Each change of the list, and whether it came in the task of a repaint
  // (the flag lives until the next task).
  await page.evaluate(() => {
    window.listChanges = [];
    let repainting = false;
    const draw = Module.page.draw;
    Module.page.draw = function (...args) {
      repainting = true;
      setTimeout(() => { repainting = false; });
      return draw.apply(this, args);
    };
    new MutationObserver(() => window.listChanges.push(repainting))
      .observe(document.getElementById('bench-items'), { attributes: true, childList: true, subtree: true, characterData: true });
  });
  await new Promise((r) => setTimeout(r, 2000));
  const changes = await page.evaluate(() => window.listChanges);
  assert.equal(lab.item(await lab.state(page), '#1').Partner, '#2', 'still pouring');
  assert.ok(changes.length >= 3, `${changes.length} changes of the list in 2 s of pouring`);
  assert.deepEqual(changes.filter((inRepaint) => !inRepaint), [], 'changes apart from a repaint');
});
