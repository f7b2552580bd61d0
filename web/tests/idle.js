// What the idle test and the idle benchmark share: benches made by labsim and
// opened as links, a hand that pours and stirs, and counters of what the page
// does: the timeouts and animation frames it runs, the canvas draws it makes,
// and the processor time of Chromium's processes.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const lab = require('./lab.js');

// A bench made by labsim from a script, as the address of a link to it.
function linkTo(lines) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventila-idle-'));
  const file = path.join(dir, 'bench.orventila');
  fs.writeFileSync(path.join(dir, 'script.lab'), [...lines, `save ${file}`].join('\n') + '\n');
  execFileSync(process.env.LABSIM || 'labsim', [path.join(dir, 'script.lab')], { encoding: 'utf8' });
  const text = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true });
  return '#b=' + zlib.deflateRawSync(text).toString('base64url');
}

// Tube #1 holding 5 ml of water at (101, 151); tube #3 at (201, 151) holding
// a strip, whose timer the laboratory keeps; the rod #5 at (401, 21), home
// after stirring once, its timer kept too.
const StirBench = [
  'call CMTubeClick', 'leftmove #1 100 150', 'call CMWaterClick', 'leftmove #2 250 0', 'drag #2 #1', 'wait 1000',
  'click #1', 'call CMTubeClick', 'leftmove #3 200 150', 'call CMPaperClick', 'leftmove #4 300 0', 'drag #4 #3',
  'call CMRodClick', 'leftmove #5 400 20', 'drag #5 #1', 'wait 500', 'click #1',
];
const Tube = { centre: { x: 113, y: 219 }, foot: { x: 113, y: 276 } };
const RodCentre = { x: 404, y: 146 };

// Five empty tubes (#1-#5) in a row below five full water bottles (#6-#10).
const PourBench = [];
for (let i = 0; i < 5; ++i) PourBench.push('call CMTubeClick', `leftmove #${i + 1} ${20 + 80 * i} 199`);
for (let i = 4; i >= 0; --i) PourBench.push('call CMWaterClick', ...(i > 0 ? [`leftmove #${10 - i} ${90 * i} 0`] : []));
const PourTube = (i) => ({ x: 33 + 80 * i, y: 268 });
const PourBottle = (i) => ({ x: 43 + 90 * i, y: 72 });

// The rod stirs the water of tube #1 for a while and is sent home with a
// click; the pointer then leaves the bench (no tooltip waits).
async function stir(page, ms = 500) {
  await lab.drag(page, RodCentre, Tube.centre);
  await lab.until(page, (s) => lab.item(s, '#5').Stirring === true);
  await new Promise((r) => setTimeout(r, ms));
  await lab.click(page, Tube.foot.x, Tube.foot.y);
  await page.mouse.move(1, 1);
}

// Counts, from now on, the timeouts and animation frames that run in the
// page and its draws on canvases: window.idleCounts().
async function countPage(page) {
  await page.evaluate(() => {
    const c = { timeouts: 0, frames: 0, draws: 0 };
    const counted = (f, key) => (typeof f === 'function' ? function (...a) { c[key] += 1; return f.apply(this, a); } : f);
    const setTimeout0 = window.setTimeout;
    const setInterval0 = window.setInterval;
    const raf0 = window.requestAnimationFrame;
    window.setTimeout = function (f, ...a) { return setTimeout0.call(this, counted(f, 'timeouts'), ...a); };
    window.setInterval = function (f, ...a) { return setInterval0.call(this, counted(f, 'timeouts'), ...a); };
    window.requestAnimationFrame = function (f) { return raf0.call(this, counted(f, 'frames')); };
    const proto = CanvasRenderingContext2D.prototype;
    for (const m of ['putImageData', 'drawImage', 'fillRect']) {
      const original = proto[m];
      proto[m] = function (...a) { c.draws += 1; return original.apply(this, a); };
    }
    window.idleCounts = () => ({ ...c });
  });
}

// The laboratory's own counters where the page has them (wakeups, frames,
// draws, saves), else null.
const labCounts = (page) => page.evaluate(() => (window.orventila.counters ? window.orventila.counters() : null));

// Processor seconds used so far by Chromium's processes, by kind: the
// renderers, the GPU process and all of them.
function chromiumCpu(browser) {
  const root = browser.process().pid;
  const tick = 100; // USER_HZ on Linux
  const parents = new Map();
  const info = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      parents.set(Number(name), Number(fields[1]));
      info.set(Number(name), { cpu: (Number(fields[11]) + Number(fields[12])) / tick, cmd });
    } catch { /* gone meanwhile */ }
  }
  const within = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === root) return true;
    return false;
  };
  const out = { renderer: 0, gpu: 0, all: 0 };
  for (const [pid, { cpu, cmd }] of info) {
    if (!within(pid)) continue;
    out.all += cpu;
    if (cmd.includes('--type=renderer')) out.renderer += cpu;
    if (cmd.includes('--type=gpu-process')) out.gpu += cpu;
  }
  return out;
}

module.exports = { linkTo, StirBench, PourBench, PourTube, PourBottle, stir, countPage, labCounts, chromiumCpu };
