// The page computes labsim's amounts to the last bit: water and salt poured
// in the page, dissolved on the page's clock, leave the tube exactly as
// labsim's script of the same steps does. Numbers are compared as printed
// (the shortest text that reads back to the same 80-bit value), not as
// JavaScript doubles, which would hide the last bits.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const lab = require('./lab.js');

let env;
before(async () => { env = await lab.start(); });
after(async () => { await env.close(); });

const TubeCentre = { x: 113, y: 219 };
const TubeFoot = { x: 113, y: 276 }; // a point of the tube that the tilted bottle leaves free
const BottleAt = { x: 293, y: 92 };
const BoxAt = { x: 339, y: 230 };
const Setup = ['call CMTubeClick', 'call CMWaterClick', 'leftmove #2 250 20', 'leftmove #1 100 150',
  'call CMNaClClick', 'leftmove #3 300 200'];
const Stop = [`press left ${TubeFoot.x} ${TubeFoot.y}`, `release left ${TubeFoot.x} ${TubeFoot.y}`];

// JSON with every number kept as its text.
function parseExact(text) {
  return JSON.parse(text.replace(/("(?:[^"\\]|\\.)*")|(-?\d[\d.eE+-]*)/g, (m, string) => (string ? string : `"#${m}"`)));
}

async function tubeText(page) {
  const text = await page.evaluate(() => window.Module.UTF8ToString(window.Module._lab_state()));
  return parseExact(text).items.find((i) => i.id === '#1');
}

// The tube as labsim leaves it after the script.
function labsimTube(lines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventila-quantity-'));
  const script = path.join(dir, 'script.lab');
  fs.writeFileSync(script, [...lines, 'item #1'].join('\n') + '\n');
  const out = execFileSync(process.env.LABSIM || 'labsim', [script], { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true });
  return parseExact(out.trim().split('\n').pop()).item;
}

const number = (text) => Number(text.slice(1));

// Pours from a right drag until the tube's field reaches the target, and
// stops it with a click at once: one pour step every 100 ms leaves time.
// Resolves to the field's value when the pour stopped.
async function pour(page, from, field, target) {
  const foot = await lab.pagePoint(page, TubeFoot.x, TubeFoot.y);
  await lab.drag(page, from, TubeCentre);
  await page.waitForFunction((f, t) => window.orventila.state().items.find((i) => i.id === '#1')[f] >= t - 1e-9,
    { polling: 2 }, field, target);
  await page.mouse.click(foot.x, foot.y);
  return number((await tubeText(page))[field]);
}

// One case in a fresh tab; false when a pour ran a step past its target
// (a busy machine), so that the case is tried again.
async function matchesLabsim(t, water, salt) {
  const { page } = await env.open(t);
  await lab.choose(page, 'Δοκιμαστικός σωλήνας');
  await lab.choose(page, 'Νερό');
  await lab.drag(page, { x: 43, y: 72 }, { x: BottleAt.x, y: BottleAt.y }, 'left');
  await lab.drag(page, { x: 13, y: 69 }, TubeCentre, 'left');
  await lab.choose(page, 'Χλωριούχο νάτριο (αλάτι)');
  await lab.drag(page, { x: 39, y: 30 }, BoxAt, 'left');
  const poured = await pour(page, BottleAt, 'Liquid', water);
  const added = await pour(page, BoxAt, 'SolidTotal', salt);
  // The tube's timer dissolves the rest and frees itself.
  await lab.until(page, (s) => lab.item(s, '#1').Timer === false, 20000);
  const shown = await tubeText(page);
  await page.close();
  if (poured !== water || Math.abs(added - salt) > 1e-9) return false;

  const expected = labsimTube([...Setup, 'drag #2 #1', `wait ${(water / 0.5) * 100}`, ...Stop,
    'drag #3 #1', `wait ${Math.round(salt / 0.1) * 100}`, ...Stop, 'wait 20000']);
  assert.deepEqual(shown, expected, `${water} ml of water, ${salt} ml of salt`);
  return true;
}

// Before the software quantities, binary128 left 1.6e-34 ml of salt after
// 6 ml of water and 0.7 ml of salt, and one more bite took the tube to 5.95 ml.
const Cases = [[6, 0.7], [3, 0.5], [2, 0.8], [10, 1.3]];

for (const [water, salt] of Cases) {
  test(`${water} ml of water and ${salt} ml of salt end as in labsim`, async (t) => {
    for (let attempt = 0; ; ++attempt) {
      if (await matchesLabsim(t, water, salt)) return;
      assert.ok(attempt < 3, 'a pour kept running past its target');
      t.diagnostic('a pour ran past its target; trying again');
    }
  });
}
