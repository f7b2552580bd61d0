// A file's recording replayed in the page: the window takes the bench size
// the recording saw before the first bench is made (the bin is placed at
// the size a bench is made at), so a recording made in a page of another
// size ends on the very bench the pupil left.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const lab = require('./lab.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const TubeCentre = { x: 113, y: 219 };

// The items as the laboratory has them, without the page's names for them
// (those of a replayed bench go on from the opened file's).
const withoutIds = (items) => items.map(({ id, ...rest }) => ({ kind: id === 'bin' ? 'bin' : 'item', ...rest }));

// The bench's size as the laboratory has it (bench pixels: CSS pixels of the unscaled screen).
const benchSize = (page) => page.$eval('#bench', (b) => [b.offsetWidth, b.offsetHeight]);

// What a pupil did after giving the window's client width x height (as a
// drag of its corner does): a cleaning, so the new bench and its bin are
// made at that size, and a tube and a water bottle set out. (No pour: the
// laboratory's clock stands still while nothing runs, so a recording's
// waits take in the pauses before a pour, and its replay pours longer.)
// Resolves to the bench file, the bench and its size.
async function record(t, width, height) {
  const { page } = await env.open(t);
  await page.$eval('#client', (c, w, h) => { c.style.width = w + 'px'; c.style.height = h + 'px'; }, width, height);
  await page.waitForFunction((w) => document.getElementById('bench').offsetWidth === w - 37, {}, width);
  await page.click('button[aria-label="Καθάρισμα εργαστηρίου"]');
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: 293, y: 92 }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, TubeCentre, 'left');
  const still = await lab.state(page);
  const file = await page.evaluate(() => Module.UTF8ToString(Module._lab_save()));
  return { file, items: withoutIds(still.items), size: await benchSize(page) };
}

// The file opened through a link in a page of its own size, and its recording played to its end.
async function replay(t, file) {
  const code = zlib.deflateRawSync(Buffer.from(file, 'utf8')).toString('base64url');
  const { page } = await env.open(t, { address: '#b=' + code });
  await page.waitForSelector('#notebook-play:not([hidden])');
  assert.equal(await page.evaluate(() => window.orventila.notebook.startReplay(false)), true);
  await page.waitForFunction(() => document.getElementById('notebook-replay-state').textContent === 'Η επανάληψη τελείωσε.',
    { timeout: 30000 });
  return { items: withoutIds((await lab.state(page)).items), size: await benchSize(page) };
}

test('a recording made in a smaller or a larger window replays to the identical bench', async (t) => {
  const { page } = await env.open(t);
  const natural = { bin: withoutIds((await lab.state(page)).items).find((i) => i.kind === 'bin'), size: await benchSize(page) };
  for (const [width, height] of [[400, 300], [640, 420]]) {
    const pupil = await record(t, width, height);
    assert.notDeepEqual(pupil.size, natural.size);
    assert.notDeepEqual(pupil.items.find((i) => i.kind === 'bin'), natural.bin, 'the bin of a bench made at another size lies elsewhere');
    const again = await replay(t, pupil.file);
    assert.deepEqual(again.size, pupil.size, `the bench of a ${width}x${height} client`);
    assert.deepEqual(again.items, pupil.items);
  }
});
