// The page around the laboratory: it shows what the host (WebHost.cpp) tells
// it and hands the host the user's mouse, finger, pen and keys. Bench
// coordinates are whole bench pixels; the canvas shows each of them as a
// square of whole device pixels.
'use strict';

// What the page itself says to the pupil (the laboratory's own texts come from the host).
const TEXTS = {
  open: 'Άνοιγμα…',
  save: 'Αποθήκευση',
  saveAs: 'Αποθήκευση ως…',
  copyLink: 'Αντιγραφή συνδέσμου',
  fileName: 'πάγκος',
  nameTitle: 'Αποθήκευση ως',
  nameQuestion: 'Όνομα αρχείου:',
  linkTitle: 'Σύνδεσμος πάγκου',
  linkCopied: 'Ο σύνδεσμος αντιγράφηκε. Όποιος τον ανοίξει βλέπει αυτόν τον πάγκο.',
  linkToCopy: 'Αντίγραψε αυτόν τον σύνδεσμο. Όποιος τον ανοίξει βλέπει αυτόν τον πάγκο.',
  ok: 'OK',
  cancel: 'Άκυρο',
  fit: 'Προσαρμογή στην οθόνη',
  actualSize: 'Πραγματικό μέγεθος',
  loading: 'Φόρτωση…',
  loadingBytes: (got, total) => `Φόρτωση… ${kB(got)}${total ? ' από ' + kB(total) : ''}`,
  noWebAssembly: 'Αυτός ο φυλλομετρητής δεν μπορεί να τρέξει το εργαστήριο (δεν έχει WebAssembly).\n\n'
    + 'Άνοιξέ το με μια νεότερη έκδοση του Chrome, του Firefox ή του Edge, ή ζήτησε βοήθεια από τον καθηγητή σου.',
  fromFile: 'Η σελίδα άνοιξε από αρχείο και ο φυλλομετρητής δεν αφήνει να φορτωθεί το πρόγραμμα του εργαστηρίου.\n\n'
    + 'Άνοιξε το αρχείο orventila.html, που δουλεύει και χωρίς διακομιστή, ή ζήτησε βοήθεια από τον καθηγητή σου.',
  blocked: 'Το πρόγραμμα του εργαστηρίου (orventila.wasm) δεν φορτώθηκε. Ίσως το εμποδίζει το φίλτρο του σχολικού δικτύου.\n\n'
    + 'Ξαναφόρτωσε τη σελίδα ή άνοιξε το αρχείο orventila.html. Αν δεν γίνεται, ζήτησε βοήθεια από τον καθηγητή σου '
    + 'ή από τον υπεύθυνο των υπολογιστών.',
};

// Sizes as the loading message shows them.
function kB(bytes) {
  return `${Math.round(bytes / 1024)} kB`;
}

// --- loading: the program's bytes with their progress, or what went wrong -----------
// The page's own files (the program's wasm, the sounds): beside this script
// when the page is served; inside the page itself in the one-file edition,
// which web/ship.py makes and where nothing can be fetched (a page opened from
// the disk): the wasm in window.ORVENTILA_WASM_BASE64, the rest by name in
// window.ORVENTILA_FILES_BASE64; those are used instead of fetching.
const pageFiles = (function () {
  const here = (document.currentScript && document.currentScript.src) || location.href;
  const inline = Object.assign({}, window.ORVENTILA_FILES_BASE64);
  if (typeof window.ORVENTILA_WASM_BASE64 === 'string') inline['orventila.wasm'] = window.ORVENTILA_WASM_BASE64;
  const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  return {
    // The inline bytes of a file, or null.
    inline: (name) => (typeof inline[name] === 'string' ? decode(inline[name]) : null),
    // A file's bytes: inline, else fetched (null when it cannot be had).
    bytes: (name) => {
      const bytes = pageFiles.inline(name);
      if (bytes) return Promise.resolve(bytes.buffer);
      return fetch(new URL(name, here)).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null);
    },
  };
}());

const loading = (function () {
  const box = document.getElementById('loading');
  const bar = document.createElement('progress');
  let failed = false;
  return {
    progress(got, total) {
      if (failed) return;
      box.textContent = TEXTS.loadingBytes(got, total);
      if (total) {
        bar.max = total;
        bar.value = Math.min(got, total);
      } else {
        bar.removeAttribute('value');
      }
      box.appendChild(bar);
    },
    // Replaces the loading message with what to do.
    fail(text) {
      if (failed) return;
      failed = true;
      box.textContent = text;
      box.className = 'failed';
      box.setAttribute('role', 'alert');
      box.hidden = false;
    },
    failed: () => failed,
  };
}());

// The reason a fetch of the program failed, as the pupil is told it.
const loadFailure = () => (location.protocol === 'file:' ? TEXTS.fromFile : TEXTS.blocked);

if (typeof WebAssembly !== 'object') loading.fail(TEXTS.noWebAssembly);
// A start that stops before the window shows: the program did not come whole.
Module.onAbort = () => {
  if (!document.getElementById('window').hidden) return;
  loading.fail(typeof WebAssembly !== 'object' ? TEXTS.noWebAssembly : loadFailure());
};

// The program, fetched with its progress shown and compiled while it comes.
// A body whose length the server tells (and does not compress) shows "of N kB".
async function fetchProgram(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${response.status} ${url}`);
  const length = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
  let got = 0;
  loading.progress(0, length);
  if (!response.body || typeof ReadableStream !== 'function') return response;
  const reader = response.body.getReader();
  const counted = new ReadableStream({
    async pull(controller) {
      const chunk = await reader.read();
      if (chunk.done) {
        controller.close();
        return;
      }
      got += chunk.value.length;
      loading.progress(got, length);
      controller.enqueue(chunk.value);
    },
    cancel: (reason) => reader.cancel(reason),
  });
  return new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
}

Module.instantiateWasm = (imports, receive) => {
  const inline = pageFiles.inline('orventila.wasm');
  // Where Emscripten would look for it (a data: address when it holds it itself).
  const url = typeof wasmBinaryFile === 'string' ? wasmBinaryFile : 'orventila.wasm';
  const instance = inline
    ? WebAssembly.instantiate(inline, imports)
    : fetchProgram(url).then((response) => (WebAssembly.instantiateStreaming
      ? WebAssembly.instantiateStreaming(response, imports)
      : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports))));
  instance.then((result) => receive(result.instance, result.module), (e) => {
    console.error('The laboratory could not load:', e);
    loading.fail(loadFailure());
  });
  return {};
};

Module.page = (function () {
  const byId = (id) => document.getElementById(id);
  const screenArea = byId('screen');
  const win = byId('window');
  const caption = byId('caption');
  const fitButton = byId('fit');
  const client = byId('client');
  const benchArea = byId('bench');
  const canvas = byId('canvas');
  const hbar = byId('hbar');
  const vbar = byId('vbar');
  const corner = byId('corner');
  const cue = byId('cue');
  const menu = byId('menu');
  const tooltip = byId('tooltip');
  const dialog = byId('message');

  const HoverDelay = 700;
  const ctx = canvas.getContext('2d');
  const offscreen = document.createElement('canvas');
  const offCtx = offscreen.getContext('2d');
  const controls = [];
  const menuEntries = [];
  const messages = [];
  let scale = 1; // device pixels per bench pixel, a whole number
  let zoom = 1; // CSS pixels per bench pixel: scale / devicePixelRatio
  let bench = { cw: 0, ch: 0, hPos: 0, vPos: 0 };
  let firstFrame = null;
  let menuOpener = null;
  let openedByKey = false;

  const call = (name, ...args) => Module['_' + name](...args);
  const heap = () => Module.HEAPU8;

  // Pixels from the host's memory onto a small canvas of their own size.
  function pictureCanvas(rgba, width, height) {
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    if (width > 0 && height > 0) {
      const bytes = new Uint8ClampedArray(heap().buffer, rgba, width * height * 4).slice();
      c.getContext('2d').putImageData(new ImageData(bytes, width, height), 0, 0);
    }
    return c;
  }

  function measureScrollBar() {
    const probe = document.createElement('div');
    probe.className = 'scroller';
    probe.style.cssText = 'position:absolute;top:-200px;width:100px;height:100px;overflow:scroll';
    document.body.appendChild(probe);
    const size = probe.offsetWidth - probe.clientWidth;
    probe.remove();
    // Overlay scroll bars take no room; ours keep a strip a finger can swipe.
    return size || 16;
  }
  const scrollBarSize = measureScrollBar();

  // --- tooltips: the hovered thing's hint after a short rest -------------
  let hoverTimer = 0;
  let tipRect = null; // bench rectangle the shown tip belongs to, or null for a button's

  function hideTip() {
    clearTimeout(hoverTimer);
    hoverTimer = 0;
    tooltip.hidden = true;
    tipRect = null;
  }

  // clientX, clientY: where the pointer is on the page.
  function showTip(text, clientX, clientY, rect) {
    tooltip.textContent = text;
    tooltip.hidden = false;
    const left = Math.min(clientX / zoom, screenArea.clientWidth - tooltip.offsetWidth - 2);
    tooltip.style.left = Math.max(0, left) + 'px';
    tooltip.style.top = (clientY / zoom + 20) + 'px';
    tipRect = rect;
  }

  // --- the window on its screen ----------------------------------------------
  // The screen is the page in bench pixels, scaled so that a bench pixel is a
  // square of whole device pixels. Fitted, the window is as large as the page
  // allows and centred; at actual size a bench pixel is the whole number of
  // device pixels nearest to a CSS pixel, and the caption moves the window.
  // Either way the window stays on the page, made smaller if it must.
  const FitKey = 'orventila.fit';
  let fitted = true;
  try { fitted = localStorage.getItem(FitKey) !== 'actual'; } catch (e) { /* no storage: fitted */ }
  let natural = null; // the client size the laboratory asked for, once shown
  let placed = false; // at actual size, the pupil moved the window
  let shown = false; // the laboratory runs: its entry points may be called

  function reportGeometry() {
    if (!shown) return;
    call('lab_geometry', win.offsetLeft, win.offsetTop, win.offsetWidth, win.offsetHeight,
      client.clientWidth, client.clientHeight);
  }

  // The whole device pixels per bench pixel for a window of width x height bench pixels.
  function wholeScale(width, height) {
    const ratio = window.devicePixelRatio || 1;
    if (!fitted) return Math.max(1, Math.round(ratio));
    const root = document.documentElement;
    const across = Math.floor(root.clientWidth * ratio) / width;
    const down = Math.floor(root.clientHeight * ratio) / height;
    return Math.max(1, Math.floor(Math.min(across, down)));
  }

  function fit() {
    if (!natural) return;
    const root = document.documentElement;
    const ratio = window.devicePixelRatio || 1;
    const frame = win.offsetWidth - win.clientWidth;
    const chrome = [frame, frame + caption.offsetHeight];
    const k = wholeScale(natural[0] + chrome[0], natural[1] + chrome[1]);
    zoom = k / ratio;
    screenArea.style.transform = `scale(${zoom})`;
    // The screen's room in whole bench pixels.
    const room = [Math.floor((root.clientWidth * ratio) / k), Math.floor((root.clientHeight * ratio) / k)];
    Object.assign(screenArea.style, { width: room[0] + 'px', height: room[1] + 'px' });
    // A small screen gets a smaller window, as a window manager would give.
    const most = [room[0] - chrome[0], room[1] - chrome[1]];
    const least = [120, 80];
    const size = fitted || !shown ? natural : [client.offsetWidth, client.offsetHeight];
    Object.assign(client.style, {
      width: Math.max(least[0], Math.min(size[0], most[0])) + 'px',
      height: Math.max(least[1], Math.min(size[1], most[1])) + 'px',
      maxWidth: Math.max(least[0], most[0]) + 'px',
      maxHeight: Math.max(least[1], most[1]) + 'px',
    });
    win.classList.toggle('movable', !fitted);
    if (fitted || !placed) {
      moveWindow((room[0] - win.offsetWidth) >> 1, (room[1] - win.offsetHeight) >> 1);
    } else {
      moveWindow(win.offsetLeft, win.offsetTop);
    }
    const label = fitted ? TEXTS.actualSize : TEXTS.fit;
    fitButton.setAttribute('aria-label', label);
    fitButton.querySelector('path').setAttribute('d', fitted
      ? 'M2.5 5.5h7v6h-7zM2.5 6.5h7M5.5 5.5v-3h7v6h-3M5.5 3.5h7'
      : 'M3.5 2.5h9v9h-9zM3.5 3.5h9');
    if (k !== scale) {
      keepBench();
      scale = k;
      sizeCanvas();
    }
    reportGeometry();
  }

  // The client the laboratory asks for (a replay's recorded bench), as if
  // the pupil had dragged the window's corner; it stays on the screen.
  function sizeClient(width, height) {
    natural = [width, height];
    Object.assign(client.style, { width: width + 'px', height: height + 'px' });
    fit();
  }

  // Whole bench pixels, kept on the screen (its top left first).
  function moveWindow(left, top) {
    const most = [screenArea.clientWidth - win.offsetWidth, screenArea.clientHeight - win.offsetHeight];
    win.style.left = Math.max(0, Math.min(Math.round(left), most[0])) + 'px';
    win.style.top = Math.max(0, Math.min(Math.round(top), most[1])) + 'px';
  }

  function showWindow(title, clientWidth, clientHeight) {
    document.title = title;
    byId('title').textContent = title;
    byId('loading').hidden = true;
    win.hidden = false;
    natural = [clientWidth, clientHeight];
    fit();
    shown = true;
    if (document.hidden) call('lab_pause', 1);
    new ResizeObserver(reportGeometry).observe(client);
  }

  fitButton.addEventListener('click', () => {
    hideTip();
    fitted = !fitted;
    placed = false;
    try { localStorage.setItem(FitKey, fitted ? 'fit' : 'actual'); } catch (e) { /* not remembered */ }
    fit();
  });
  hintOn(fitButton);

  // The page's size or its device pixels changed (a resize, a turn, a zoom):
  // fitted again at once. A zoom on a page whose size does not change shows
  // only as a new device pixel ratio.
  window.addEventListener('resize', fit);
  (function watchRatio() {
    window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  }());
  new ResizeObserver(fit).observe(document.documentElement);

  // At actual size the caption carries the window, which stays on the screen.
  caption.addEventListener('pointerdown', (e) => {
    if (fitted || e.button !== 0 || e.target.closest('button')) return;
    e.preventDefault();
    caption.setPointerCapture(e.pointerId);
    const from = [e.clientX / zoom - win.offsetLeft, e.clientY / zoom - win.offsetTop];
    const move = (m) => {
      placed = true;
      moveWindow(m.clientX / zoom - from[0], m.clientY / zoom - from[1]);
    };
    const end = () => {
      caption.removeEventListener('pointermove', move);
      caption.removeEventListener('pointerup', end);
      caption.removeEventListener('pointercancel', end);
      reportGeometry();
    };
    caption.addEventListener('pointermove', move);
    caption.addEventListener('pointerup', end);
    caption.addEventListener('pointercancel', end);
  });

  // A button's hint (its label), after a short rest of the mouse.
  function hintOn(el) {
    el.addEventListener('pointerenter', (e) => {
      if (e.pointerType !== 'mouse') return;
      clearTimeout(hoverTimer);
      hoverTimer = setTimeout(() => showTip(el.getAttribute('aria-label'), e.clientX, e.clientY, null), HoverDelay);
    });
    el.addEventListener('pointerleave', hideTip);
    el.addEventListener('pointerdown', hideTip);
  }

  function addControl(id, parent, kind, hint, rgba, width, height) {
    const classes = kind.split(' ');
    const el = document.createElement(classes[0] === 'button' ? 'button' : 'div');
    el.className = classes.join(' ');
    if (classes[0] === 'button') {
      el.type = 'button';
      el.setAttribute('aria-label', hint);
      if (classes.includes('popup')) {
        el.setAttribute('aria-haspopup', 'menu');
        el.setAttribute('aria-expanded', 'false');
      }
      el.appendChild(pictureCanvas(rgba, width, height));
      el.addEventListener('click', (e) => {
        hideTip();
        openedByKey = e.detail === 0;
        menuOpener = el;
        call('lab_click', id);
      });
      if (hint) hintOn(el);
    }
    (parent >= 0 ? controls[parent] : client).appendChild(el);
    controls[id] = el;
  }

  function place(id, left, top, width, height, visible) {
    const el = controls[id];
    Object.assign(el.style, { left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px' });
    el.hidden = !visible;
  }

  function metric(which) {
    switch (which) {
      case 0: return (win.offsetWidth - win.clientWidth) >> 1;
      case 1: return caption.offsetHeight;
      case 2: return scrollBarSize;
      case 3: return window.screen.width;
      case 4: return window.screen.height;
      default: return 0;
    }
  }

  // --- the bench --------------------------------------------------------------
  function syncBar(bar, shown, range, pos, horizontal, cw, ch) {
    bar.hidden = !shown;
    if (!shown) return;
    Object.assign(bar.style, horizontal
      ? { left: '0px', top: ch + 'px', width: cw + 'px', height: scrollBarSize + 'px' }
      : { left: cw + 'px', top: '0px', width: scrollBarSize + 'px', height: ch + 'px' });
    const inner = bar.firstElementChild;
    if (horizontal) inner.style.width = range + 'px'; else inner.style.height = range + 'px';
    if (horizontal && bar.scrollLeft !== pos) bar.scrollLeft = pos;
    if (!horizontal && bar.scrollTop !== pos) bar.scrollTop = pos;
  }

  function benchLayout(left, top, width, height, cw, ch, hShown, hRange, hPos, vShown, vRange, vPos) {
    Object.assign(benchArea.style, { left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px' });
    bench = { cw, ch, hPos, vPos };
    syncBar(hbar, hShown, hRange, hPos, true, cw, ch);
    syncBar(vbar, vShown, vRange, vPos, false, cw, ch);
    corner.hidden = !(hShown && vShown);
    Object.assign(corner.style, { left: cw + 'px', top: ch + 'px', width: scrollBarSize + 'px', height: scrollBarSize + 'px' });
  }

  // At scale 1 the host's pixels go straight onto the canvas, which then
  // holds the bench itself; the offscreen canvas, which holds it for larger
  // scales, is brought up to date only when the scale changes.
  let offscreenStale = false;
  function keepBench() {
    if (!offscreenStale) return;
    offCtx.drawImage(canvas, 0, 0);
    offscreenStale = false;
  }

  // The host's whole frame as one ImageData, made again only when the frame
  // moves, changes its size or the memory under it grows.
  let frame = null;
  function frameImage(rgba, width, height) {
    const buffer = heap().buffer;
    if (!frame || frame.data.buffer !== buffer || frame.data.byteOffset !== rgba
        || frame.width !== width || frame.height !== height) {
      frame = new ImageData(new Uint8ClampedArray(buffer, rgba, width * height * 4), width, height);
    }
    return frame;
  }

  // The canvas at the current scale, showing the bench as the offscreen
  // canvas holds it (at once, so a new scale never shows a smeared frame).
  function sizeCanvas() {
    const k = scale;
    canvas.width = offscreen.width * k;
    canvas.height = offscreen.height * k;
    canvas.style.width = offscreen.width + 'px';
    canvas.style.height = offscreen.height + 'px';
    if (offscreen.width > 0 && offscreen.height > 0) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(offscreen, 0, 0, canvas.width, canvas.height);
    }
  }

  // rgba: the host's frame of imageWidth x imageHeight pixels, of which the
  // rectangle x, y, width, height changed.
  function draw(rgba, x, y, width, height, imageWidth, imageHeight) {
    const k = scale;
    if (offscreen.width !== imageWidth || offscreen.height !== imageHeight) {
      offscreen.width = imageWidth;
      offscreen.height = imageHeight;
      offscreenStale = false;
      sizeCanvas();
      if (!(x === 0 && y === 0 && width === imageWidth && height === imageHeight)) {
        call('lab_repaint');
        return;
      }
    }
    if (width > 0 && height > 0) {
      const image = frameImage(rgba, imageWidth, imageHeight);
      if (k === 1) {
        ctx.putImageData(image, 0, 0, x, y, width, height);
        offscreenStale = true;
      } else {
        offCtx.putImageData(image, 0, 0, x, y, width, height);
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(offscreen, x, y, width, height, x * k, y * k, width * k, height * k);
      }
    }
    // From the start of the page's loading.
    if (firstFrame === null && imageWidth > 0) firstFrame = performance.now();
  }

  // Bench pixel under a pointer event.
  function benchPoint(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * bench.cw / (r.width || 1)),
      Math.floor((e.clientY - r.top) * bench.ch / (r.height || 1))];
  }

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);
  }

  // DOM button bits and the laboratory's buttons: left, right, middle.
  const Buttons = [{ dom: 1, lab: 0, shift: 8 }, { dom: 2, lab: 1, shift: 16 }, { dom: 4, lab: 2, shift: 32 }];
  let held = 0;

  function heldShift(domButtons) {
    return Buttons.reduce((s, b) => s | ((domButtons & b.dom) ? b.shift : 0), 0);
  }

  // The mouse: presses and releases wherever the held buttons changed, else a move.
  function mouseEvent(e) {
    const [x, y] = benchPoint(e);
    const now = e.buttons & 7;
    let changed = false;
    for (const b of Buttons) {
      if ((held & b.dom) === (now & b.dom)) continue;
      held ^= b.dom;
      changed = true;
      call('lab_mouse', (now & b.dom) ? 0 : 2, b.lab, modifiers(e) | heldShift(held), x, y);
    }
    if (!changed && e.type === 'pointermove') call('lab_mouse', 1, 0, modifiers(e) | heldShift(held), x, y);
    return [x, y];
  }

  let touchId = null;

  function touchEvent(e) {
    const [x, y] = benchPoint(e);
    const kind = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3 }[e.type];
    if (kind === 0) {
      if (touchId !== null) return;
      touchId = e.pointerId;
    } else if (e.pointerId !== touchId) {
      return;
    }
    if (kind >= 2) touchId = null;
    call('lab_touch', kind, x, y);
  }

  // A pen's barrel button is a right button: such a pen is a mouse.
  const isMouse = (e) => e.pointerType === 'mouse' || (e.pointerType === 'pen' && (e.buttons & 2) !== 0 && touchId === null);

  function onPointer(e) {
    e.preventDefault();
    if (e.type === 'pointerdown') {
      hideTip();
      closeMenu(false);
      canvas.focus({ preventScroll: true });
      canvas.setPointerCapture(e.pointerId);
    }
    if (!isMouse(e)) {
      touchEvent(e);
      return;
    }
    if (e.type === 'pointercancel') return;
    const [x, y] = mouseEvent(e);
    if (e.type === 'pointermove' && held === 0) hover(e, x, y);
  }

  function hover(e, x, y) {
    // (No destructuring here: this Emscripten's optimiser drops it.)
    const r = tipRect;
    if (r) {
      if (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]) return;
      hideTip();
    }
    clearTimeout(hoverTimer);
    const clientX = e.clientX;
    const clientY = e.clientY;
    hoverTimer = setTimeout(() => {
      const json = Module.UTF8ToString(call('lab_hint_at', x, y));
      if (!json) return;
      const tip = JSON.parse(json);
      showTip(tip.hint, clientX, clientY, tip.rect);
    }, HoverDelay);
  }

  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, onPointer);
  }
  canvas.addEventListener('pointerleave', (e) => { if (e.pointerType === 'mouse') hideTip(); });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  benchArea.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('wheel', (e) => {
    const bar = !vbar.hidden ? vbar : !hbar.hidden ? hbar : null;
    if (!bar) return;
    e.preventDefault();
    if (bar === vbar) vbar.scrollTop += e.deltaY; else hbar.scrollLeft += e.deltaY || e.deltaX;
  }, { passive: false });
  const scrolled = () => call('lab_scroll', hbar.hidden ? bench.hPos : hbar.scrollLeft, vbar.hidden ? bench.vPos : vbar.scrollTop);
  hbar.addEventListener('scroll', scrolled);
  vbar.addEventListener('scroll', scrolled);

  function cursor(shape) {
    canvas.style.cursor = ['', 'copy', 'no-drop'][shape] || '';
  }

  function touchCue(shown, x, y) {
    cue.hidden = !shown;
    if (shown) Object.assign(cue.style, { left: x + 'px', top: y + 'px' });
  }

  // --- the materials menu ------------------------------------------------------
  function menuEntry(index, text, rgba, width, height) {
    menuEntries[index] = { text, picture: text === '-' ? null : pictureCanvas(rgba, width, height) };
  }

  function menuItems() {
    return Array.from(menu.querySelectorAll('[role=menuitem]'));
  }

  // The host's menu: its entries, each chosen in the laboratory.
  function openMenu(x, y, count) {
    showMenu(menuEntries.slice(0, count).map((entry, i) => (entry.picture
      ? { text: entry.text, picture: entry.picture, action: () => call('lab_menu_choose', i) }
      : null)), x, y);
  }

  // A menu of rows { text, picture, action }; null draws a line.
  function showMenu(rows, x, y) {
    menu.replaceChildren();
    for (const row of rows) {
      if (!row) {
        const line = document.createElement('div');
        line.setAttribute('role', 'separator');
        menu.appendChild(line);
        continue;
      }
      const item = document.createElement('div');
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
      const text = document.createElement('span');
      text.textContent = row.text;
      item.append(row.picture || document.createElement('i'), text);
      item.addEventListener('click', () => {
        closeMenu(true);
        row.action();
      });
      item.addEventListener('pointermove', () => item.focus({ preventScroll: true }));
      menu.appendChild(item);
    }
    menu.hidden = false;
    // Where the window says, kept on the screen.
    const maxX = screenArea.clientWidth - menu.offsetWidth;
    const maxY = screenArea.clientHeight - menu.offsetHeight;
    menu.style.left = Math.max(0, Math.min(x, maxX)) + 'px';
    menu.style.top = Math.max(0, Math.min(y, maxY)) + 'px';
    if (menuOpener) menuOpener.setAttribute('aria-expanded', 'true');
    (openedByKey ? menuItems()[0] : menu).focus({ preventScroll: true });
  }

  function closeMenu(refocus) {
    if (menu.hidden) return;
    menu.hidden = true;
    if (menuOpener) {
      menuOpener.setAttribute('aria-expanded', 'false');
      if (refocus) menuOpener.focus({ preventScroll: true });
    }
  }

  menu.addEventListener('keydown', (e) => {
    const items = menuItems();
    const at = items.indexOf(document.activeElement);
    const go = (i) => items[(i + items.length) % items.length].focus();
    switch (e.key) {
      case 'ArrowDown': go(at + 1); break;
      case 'ArrowUp': go(at < 0 ? -1 : at - 1); break;
      case 'Home': go(0); break;
      case 'End': go(-1); break;
      case 'Enter': case ' ': if (at >= 0) items[at].click(); break;
      case 'Escape': closeMenu(true); break;
      case 'Tab': closeMenu(false); return;
      default: return;
    }
    e.preventDefault();
    e.stopPropagation();
  });
  document.addEventListener('pointerdown', (e) => {
    if (!menu.hidden && !menu.contains(e.target)) closeMenu(false);
  }, true);

  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && menu.hidden && !dialog.open) call('lab_key_escape');
  });

  // --- message boxes and the page's small dialogs, one at a time -----------------
  // Each is { title, text, field (the text of an input, or undefined), cancel, done(value or null) }.
  const field = byId('message-field');
  const cancelButton = byId('message-cancel');
  let showing = null;

  function showMessage(text) {
    showDialog({ title: document.title, text });
  }

  function showDialog(box) {
    messages.push(box);
    if (!dialog.open) nextMessage();
  }

  function nextMessage() {
    if (messages.length === 0) return;
    showing = messages.shift();
    byId('message-title').textContent = showing.title;
    byId('message-text').textContent = showing.text;
    field.hidden = showing.field === undefined;
    field.value = showing.field || '';
    field.readOnly = !!showing.readOnly;
    cancelButton.hidden = !showing.cancel;
    dialog.returnValue = '';
    dialog.showModal();
    if (!field.hidden) {
      field.focus();
      field.select();
    }
  }
  dialog.addEventListener('close', () => {
    const box = showing;
    showing = null;
    if (box && box.done) box.done(dialog.returnValue === 'ok' ? field.value : null);
    nextMessage();
  });
  // Enter in the field answers OK.
  field.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      dialog.close('ok');
    }
  });
  byId('message-ok').textContent = TEXTS.ok;
  cancelButton.textContent = TEXTS.cancel;

  // --- sound: the two wave files, looping through Web Audio ----------------------
  // Browsers allow sound only after a user gesture; the context is made at
  // the first one, and every pour starts from a gesture anyway. The context
  // runs only while a sound plays in a visible page: it rests soon after the
  // last sound stops (at once when the page is hidden), so that at rest
  // nothing is processed, yet pours in quick turns do not wait for it.
  const RestDelay = 2000;
  let restTimer = 0;
  let audio = null;
  let playing = null; // { name, source } of what plays or is about to
  const waves = new Map(); // name -> Promise of an ArrayBuffer, fetched at load
  const decoded = new Map(); // name -> Promise of an AudioBuffer

  for (const name of ['poursol.wav', 'pourliq.wav']) waves.set(name, pageFiles.bytes(name));

  // Resolves once the context runs, if a sound wants it to.
  function runAudio() {
    clearTimeout(restTimer);
    restTimer = 0;
    if (!audio) return Promise.resolve();
    if (playing !== null && !document.hidden) return audio.state === 'running' ? Promise.resolve() : audio.resume().catch(() => {});
    if (audio.state === 'running') {
      const rest = () => audio.suspend().catch(() => {});
      if (document.hidden) rest(); else restTimer = setTimeout(rest, RestDelay);
    }
    return Promise.resolve();
  }

  // Large output buffers: a looping pour sound needs no low latency, and the
  // audio thread then wakes far less often. The waves are decoded at once,
  // so that the first pour does not wait for them.
  function unlockAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (audio || !Context) return;
    try {
      audio = new Context({ latencyHint: 'playback' });
    } catch (e) {
      audio = new Context();
    }
    runAudio();
    for (const name of waves.keys()) buffer(name);
  }
  for (const type of ['pointerdown', 'keydown']) document.addEventListener(type, unlockAudio, true);

  function buffer(name) {
    if (!decoded.has(name)) {
      decoded.set(name, (waves.get(name) || Promise.resolve(null))
        .then((bytes) => (bytes ? audio.decodeAudioData(bytes.slice(0)) : null))
        .catch(() => null));
    }
    return decoded.get(name);
  }

  function playSound(name, loop) {
    if (playing && playing.source) playing.source.stop();
    playing = null;
    if (name && audio) playing = { name, source: null }; // else a stop, or no gesture yet: silence
    // A browser that keeps the context waiting (no gesture it counts) still
    // gets the sound started, to run when the context does.
    const running = Promise.race([runAudio(), new Promise((resolve) => { setTimeout(resolve, 1000); })]);
    const wanted = playing;
    if (!wanted) return;
    // (No destructuring here: this Emscripten's optimiser drops it.)
    Promise.all([buffer(name), running]).then((both) => {
      const data = both[0];
      if (playing !== wanted || !data) return; // stopped or replaced meanwhile, or no such file
      const source = audio.createBufferSource();
      source.buffer = data;
      source.loop = loop;
      source.connect(audio.destination);
      source.start();
      wanted.source = source;
    });
  }

  // --- bench files: open, save, links, and the bench kept across reloads -------------
  const StoreKey = 'orventila.bench';
  const LinkPrefix = '#b=';
  const fileInput = byId('file-input');
  let fileName = TEXTS.fileName + '.orventila';
  let lastLink = null;

  const benchText = () => Module.UTF8ToString(call('lab_save'));

  // Puts a bench file's bytes in place of the bench. quiet: a refusal is not
  // shown (a stored bench that no longer loads is simply dropped). Returns
  // the host's answer: { error } or { title, instruction }.
  function openBench(bytes, quiet) {
    const at = call('lab_input', bytes.length); // (the memory may grow here)
    heap().set(bytes, at);
    const answer = JSON.parse(Module.UTF8ToString(call('lab_open', quiet ? 1 : 0)));
    if (answer.error === undefined) {
      if (!quiet && (answer.title || answer.instruction)) showDialog({ title: answer.title || document.title, text: answer.instruction });
      // For programs that look closer: the new bench is in place, no tick has run on it yet.
      window.dispatchEvent(new CustomEvent('orventila-opened', { detail: { answer, quiet } }));
    }
    return answer;
  }

  // Never more than a bench file may be; the host refuses what is longer.
  const largest = () => call('lab_largest_file');

  async function openFile(file) {
    const bytes = new Uint8Array(await file.slice(0, largest() + 1).arrayBuffer());
    if (openBench(bytes, false).error === undefined) fileName = file.name;
  }
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = ''; // the same file may be opened again
    if (file) openFile(file);
  });

  function download(name) {
    const url = URL.createObjectURL(new Blob([benchText()], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function saveAs() {
    showDialog({
      title: TEXTS.nameTitle, text: TEXTS.nameQuestion, field: fileName.replace(/\.orventila$/i, ''), cancel: true,
      done: (answer) => {
        const name = (answer || '').trim();
        if (!name) return;
        fileName = /\.orventila$/i.test(name) ? name : name + '.orventila';
        download(fileName);
      },
    });
  }

  // base64url without padding, and back (a cut-short tail is dropped).
  function toBase64Url(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
    const whole = text.slice(0, text.length - (text.length % 4 === 1 ? 1 : 0));
    const b = atob(whole.replace(/-/g, '+').replace(/_/g, '/') + '=='.slice(0, (4 - (whole.length % 4)) % 4));
    return Uint8Array.from(b, (c) => c.charCodeAt(0));
  }

  // Runs bytes through a (de)compression stream; keeps at most limit bytes of
  // what comes out, and what came before a fault in a damaged input.
  async function transform(stream, bytes, limit = Infinity) {
    const writer = stream.writable.getWriter();
    writer.write(bytes).catch(() => {});
    writer.close().catch(() => {});
    const reader = stream.readable.getReader();
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        // (No destructuring here: this Emscripten's optimiser drops it.)
        const chunk = await reader.read();
        if (chunk.done) break;
        parts.push(chunk.value);
        size += chunk.value.length;
        if (size > limit) {
          reader.cancel().catch(() => {});
          break;
        }
      }
    } catch (e) { /* damaged: what came so far */ }
    const out = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out.subarray(0, Math.min(size, limit));
  }

  async function makeLink() {
    const packed = await transform(new CompressionStream('deflate-raw'), new TextEncoder().encode(benchText()));
    return location.href.replace(/#.*$/, '') + LinkPrefix + toBase64Url(packed);
  }

  async function copyLink() {
    const link = await makeLink();
    lastLink = link;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) { /* no clipboard here (an insecure page, a headless browser): the pupil copies it */ }
    showDialog({ title: TEXTS.linkTitle, text: copied ? TEXTS.linkCopied : TEXTS.linkToCopy, field: link, readOnly: true });
  }

  // A link's bench; a damaged one is opened all the same, so the host names what is wrong.
  async function openLink(code) {
    const packed = fromBase64Url(code);
    const bytes = packed ? await transform(new DecompressionStream('deflate-raw'), packed, largest() + 1) : new Uint8Array(0);
    openBench(bytes, false);
  }

  // The bench in the browser's storage, at most twice a second (the host
  // decides when); null: a deliberate cleaning, nothing to keep.
  function keep(text) {
    try {
      if (text === null) localStorage.removeItem(StoreKey);
      else localStorage.setItem(StoreKey, text);
    } catch (e) { /* storage full or switched off: the bench lives as long as the tab */ }
  }
  const keepNow = () => { if (shown) call('lab_keep_now'); };
  window.addEventListener('pagehide', keepNow);

  // A hidden page pauses the laboratory: its time stops (a pour waits where
  // it is, rather than crawling on the hidden page's rare timer ticks) and
  // its sound is silent; both go on when the page shows again.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) keepNow();
    if (shown) call('lab_pause', document.hidden ? 1 : 0);
    runAudio();
  });

  // At the start: a link's bench, else the one kept from last time. The link
  // leaves the address once opened, so a reload brings back the pupil's own work.
  async function start() {
    if (location.hash.startsWith(LinkPrefix)) {
      const code = location.hash.slice(LinkPrefix.length);
      history.replaceState(null, '', location.href.replace(/#.*$/, ''));
      await openLink(code);
      return;
    }
    let stored = null;
    try { stored = localStorage.getItem(StoreKey); } catch (e) { /* no storage */ }
    if (stored !== null && openBench(new TextEncoder().encode(stored), true).error !== undefined) keep(null);
  }
  let started = null;
  Module.postRun = [() => {
    started = start();
  }];

  // The file button's menu, which the laboratory asks for when it is clicked.
  function filesMenu() {
    const r = menuOpener.getBoundingClientRect();
    const at = (v) => Math.round(v / zoom) + 2;
    showMenu([
      { text: TEXTS.open, action: () => fileInput.click() },
      { text: TEXTS.save, action: () => download(fileName) },
      { text: TEXTS.saveAs, action: saveAs },
      null,
      { text: TEXTS.copyLink, action: copyLink },
    ], at(r.right), at(r.top));
  }

  // --- for people and programs that look closer -------------------------------------
  window.orventila = {
    state: () => JSON.parse(Module.UTF8ToString(call('lab_state'))),
    // The wave file that plays now (its source running), or null.
    sound: () => (playing && playing.source ? playing.name : null),
    audioState: () => (audio ? audio.state : 'none'),
    firstFrame: () => firstFrame,
    // Resolves once the bench of a link or of last time is in place.
    started: () => started,
    // The last link the page made to copy, or null.
    link: () => lastLink,
    scale: () => scale,
    // Whether the window is fitted to the page (else at actual size).
    fitted: () => fitted,
    // How often the laboratory woke, looked at and drew the bench, and wrote it out.
    counters: () => JSON.parse(Module.UTF8ToString(call('lab_counters'))),
  };

  return {
    showWindow, reportGeometry, sizeClient, addControl, place, metric, bench: benchLayout, draw, cursor, touchCue,
    menuEntry, openMenu, filesMenu, showMessage, playSound, keep,
    // for access.js
    showTip, hideTip,
    // for notebook.js
    showDialog,
  };
})();
