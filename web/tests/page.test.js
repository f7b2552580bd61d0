// The page as a pupil meets it: the window, the menu, the mouse, the bin,
// the cleaning, tooltips and message boxes, in headless Chromium.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const lab = require('./lab.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const Entries = [
  ['Δοκιμαστικός σωλήνας', 'TTube'],
  ['Ογκομετρικός κύλινδρος 10ml', 'TCylinder10ml'],
  ['Ράβδος ανάδευσης', 'TRod'],
  ['Νερό', 'TWaterBottle'],
  ['Αιθανόλη (οινόπνευμα)', 'TEthanolBottle'],
  ['Χλωριούχο νάτριο (αλάτι)', 'TNaClBox'],
  ['Ζάχαρη', 'TSugarBox'],
  ['Ιώδιο', 'TIodineBox'],
  ['Θειικός χαλκός (γαλαζόπετρα)', 'TCuSO4Box'],
  ['Θρυμματισμένη κιμωλία', 'TChalcBox'],
];

test('the page loads with no console error and shows the window', async (t) => {
  const { page, errors } = await env.open(t);
  assert.equal(await page.title(), 'Ορβεντίλα');
  assert.equal(await page.$eval('#caption', (e) => e.textContent), 'Ορβεντίλα');
  const hints = await page.$$eval('button.button', (bs) => bs.map((b) => b.getAttribute('aria-label')));
  assert.deepEqual(hints, ['Καθάρισμα εργαστηρίου', 'Υλικά εργαστηρίου', 'Αρχεία πειράματος', 'Τετράδιο εργαστηρίου']);
  const s = await lab.state(page);
  assert.deepEqual(s.items.map((i) => [i.id, i.Left, i.Top]), [['bin', 399, 228]]);
  const box = await lab.benchBox(page);
  assert.deepEqual([box.width, box.height, box.scale], [499, 348, 1]);
  assert.deepEqual(errors, []);
  const first = await page.evaluate(() => window.orventila.firstFrame());
  t.diagnostic(`the first frame showed ${Math.round(first)} ms after the page began to load`);
});

test('the menu has its eleven entries and creates each item at the top left', async (t) => {
  const { page, errors } = await env.open(t);
  await page.click('button[aria-label="Υλικά εργαστηρίου"]');
  const shown = await page.$$eval('#menu > *', (es) => es.map((e) => (e.getAttribute('role') === 'separator' ? '-' : e.textContent)));
  const captions = Entries.map(([caption]) => caption);
  assert.deepEqual(shown, [...captions.slice(0, 3), '-', ...captions.slice(3)]);
  // Beside the tool panel, level with the materials button.
  const [menuBox, clientBox] = await page.evaluate(() => ['#menu', '#client']
    .map((q) => document.querySelector(q).getBoundingClientRect().toJSON()));
  assert.deepEqual([menuBox.left, menuBox.top], [clientBox.left + 37 + 2, clientBox.top + 37 + 2]);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#menu', (m) => m.hidden), true);

  for (const [caption, cls] of Entries) {
    await lab.choose(page, caption);
    const s = await lab.state(page);
    const last = s.items[s.items.length - 1];
    assert.deepEqual([last.class, last.Left, last.Top], [cls, 1, 1], caption);
  }
  assert.equal((await lab.state(page)).items.length, 11);
  assert.deepEqual(errors, []);
});

test('the menu works from the keyboard', async (t) => {
  const { page } = await env.open(t);
  await page.focus('button[aria-label="Υλικά εργαστηρίου"]');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Δοκιμαστικός σωλήνας');
  // Down past the separator to the water, then up once and down again.
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowDown']) await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Νερό');
  await page.keyboard.press('Enter');
  const s = await lab.state(page);
  assert.equal(s.items[s.items.length - 1].class, 'TWaterBottle');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Υλικά εργαστηρίου');
  // Escape closes without creating anything.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  assert.equal((await lab.state(page)).items.length, 2);
});

test('the left button moves an item; the right button over the bench shows no context menu', async (t) => {
  const { page } = await env.open(t);
  await lab.choose(page, 'Ζάχαρη');
  let box = lab.item(await lab.state(page), '#1');
  await lab.drag(page, lab.centre(box), { x: lab.centre(box).x + 150, y: lab.centre(box).y + 60 }, 'left');
  box = lab.item(await lab.state(page), '#1');
  assert.deepEqual([box.Left, box.Top, box.HomeLeft, box.HomeTop], [151, 61, 0, 0]);
  // A right drag that nobody accepts leaves it where it was and saves its home.
  const prevented = page.evaluate(() => new Promise((resolve) => {
    window.addEventListener('contextmenu', (e) => resolve(e.defaultPrevented), { once: true });
  }));
  await lab.drag(page, lab.centre(box), { x: 300, y: 20 }, 'right');
  assert.equal(await prevented, true);
  box = lab.item(await lab.state(page), '#1');
  assert.deepEqual([box.Left, box.Top, box.HomeLeft, box.HomeTop], [151, 61, 151, 61]);
});

test('the bin throws an item away and cleaning empties the bench', async (t) => {
  const { page } = await env.open(t);
  await lab.choose(page, 'Νερό');
  await lab.choose(page, 'Ιώδιο');
  let s = await lab.state(page);
  // The drag shows its cursors: no drop over the bench, drop over the bin.
  const cursor = () => page.$eval('#canvas', (c) => c.style.cursor);
  const from = await lab.pagePoint(page, lab.centre(lab.item(s, '#2')).x, lab.centre(lab.item(s, '#2')).y);
  const over = await lab.pagePoint(page, 250, 150);
  const bin = await lab.pagePoint(page, lab.centre(lab.item(s, 'bin')).x, lab.centre(lab.item(s, 'bin')).y);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(over.x, over.y, { steps: 10 });
  assert.equal(await cursor(), 'no-drop');
  await page.mouse.move(bin.x, bin.y, { steps: 10 });
  assert.equal(await cursor(), 'copy');
  await page.mouse.up({ button: 'right' });
  assert.equal(await cursor(), '');
  s = await lab.state(page);
  assert.deepEqual(s.items.map((i) => i.class), ['TWastesBox', 'TWaterBottle']);

  const whiteTop = () => {
    const d = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 200, 200).data;
    return d.every((v) => v === 255);
  };
  assert.equal(await page.evaluate(whiteTop), false);
  await page.click('button[aria-label="Καθάρισμα εργαστηρίου"]');
  s = await lab.state(page);
  assert.deepEqual(s.items.map((i) => [i.class, i.Left, i.Top]), [['TWastesBox', 399, 228]]);
  // The canvas follows: the bottle's pixels are gone.
  await page.waitForFunction(whiteTop, { timeout: 3000 });
});

test('scroll bars appear when an item lies beyond the bench, and scroll it', async (t) => {
  const { page } = await env.open(t);
  await lab.choose(page, 'Ζάχαρη');
  const box = lab.item(await lab.state(page), '#1');
  await lab.drag(page, lab.centre(box), { x: 470, y: 330 }, 'left');
  await page.waitForSelector('#hbar:not([hidden])');
  assert.equal(await page.$eval('#vbar', (b) => b.hidden), false);
  const { width, height } = await lab.benchBox(page);
  assert.deepEqual([width, height], [499 - 16, 348 - 16]);
  const top = lab.item(await lab.state(page), '#1').Top;
  const scrolled = await page.$eval('#vbar', (b) => { b.scrollTop = 1000; return b.scrollTop; });
  assert.ok(scrolled > 0);
  const s = await lab.until(page, (st) => lab.item(st, '#1').Top !== top);
  assert.equal(lab.item(s, '#1').Top, top - scrolled);
});

test('a resized window gives the bench its room and leaves the bin where it is', async (t) => {
  const { page } = await env.open(t);
  await page.$eval('#client', (c) => { c.style.width = '400px'; c.style.height = '300px'; });
  await page.waitForFunction(() => document.getElementById('bench').getBoundingClientRect().width === 400 - 37);
  // The bin now lies partly beyond the bench, whose scroll bars take their room from it.
  const bin = lab.item(await lab.state(page), 'bin');
  assert.deepEqual([bin.Left, bin.Top], [399, 228]);
  await page.waitForSelector('#hbar:not([hidden])');
  const box = await lab.benchBox(page);
  assert.deepEqual([box.width, box.height], [400 - 37 - 16, 300 - 16]);
  await page.click('button[aria-label="Καθάρισμα εργαστηρίου"]');
  const fresh = lab.item(await lab.state(page), 'bin');
  assert.deepEqual([fresh.Left, fresh.Top], [400 - 37 - 100, 300 - 120]);
});

test('an item shows its hint after a short hover', async (t) => {
  const { page } = await env.open(t);
  await lab.choose(page, 'Ιώδιο');
  const at = await lab.pagePoint(page, 30, 30);
  await page.mouse.move(at.x, at.y);
  await page.waitForSelector('#tooltip:not([hidden])', { timeout: 3000 });
  assert.equal(await page.$eval('#tooltip', (t) => t.textContent), 'Ιώδιο');
  // Off the item onto the white bench: the tip goes, and none comes back.
  const away = await lab.pagePoint(page, 250, 150);
  await page.mouse.move(away.x, away.y);
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal(await page.$eval('#tooltip', (t) => t.hidden), true);
  const button = await page.$('button[aria-label="Καθάρισμα εργαστηρίου"]');
  await button.hover();
  await page.waitForSelector('#tooltip:not([hidden])', { timeout: 3000 });
  assert.equal(await page.$eval('#tooltip', (t) => t.textContent), 'Καθάρισμα εργαστηρίου');
});

test('a message box is a modal dialog with the exact text', async (t) => {
  const { page } = await env.open(t);
  await page.evaluate(() => Module.page.showMessage('No more Timers'));
  assert.deepEqual(await page.$eval('#message', (d) => [d.open, d.matches(':modal'), d.textContent.includes('No more Timers')]),
    [true, true, true]);
  assert.equal(await page.$eval('#message-text', (p) => p.textContent), 'No more Timers');
  await page.click('#message button');
  assert.equal(await page.$eval('#message', (d) => d.open), false);
});
