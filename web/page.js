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
};

Module.page = (function () {
  const byId = (id) => document.getElementById(id);
  const win = byId('window');
  const caption = byId('caption');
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
  let scale = 1;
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

  function showTip(text, pageX, pageY, rect) {
    tooltip.textContent = text;
    tooltip.hidden = false;
    const left = Math.min(pageX, window.scrollX + document.documentElement.clientWidth - tooltip.offsetWidth - 2);
    tooltip.style.left = Math.max(0, left) + 'px';
    tooltip.style.top = (pageY + 20) + 'px';
    tipRect = rect;
  }

  // --- the window -----------------------------------------------------------
  function reportGeometry() {
    const r = win.getBoundingClientRect();
    call('lab_geometry', Math.round(r.left + window.scrollX), Math.round(r.top + window.scrollY),
      Math.round(r.width), Math.round(r.height), client.clientWidth, client.clientHeight);
  }

  function showWindow(title, clientWidth, clientHeight) {
    document.title = title;
    caption.textContent = title;
    byId('loading').hidden = true;
    win.hidden = false;
    // A small screen gets a smaller window, as a window manager would give.
    const frame = win.offsetWidth - win.clientWidth;
    const room = document.documentElement.clientWidth - frame;
    const roomY = document.documentElement.clientHeight - frame - caption.offsetHeight;
    client.style.width = Math.max(120, Math.min(clientWidth, room)) + 'px';
    client.style.height = Math.max(80, Math.min(clientHeight, roomY)) + 'px';
    // Centred on the screen when it opens.
    win.style.left = Math.max(0, (document.documentElement.clientWidth - win.offsetWidth) >> 1) + 'px';
    win.style.top = Math.max(0, (document.documentElement.clientHeight - win.offsetHeight) >> 1) + 'px';
    new ResizeObserver(reportGeometry).observe(client);
  }

  // A button's hint, after a short rest of the mouse.
  function hintOn(el, hint) {
    el.addEventListener('pointerenter', (e) => {
      if (e.pointerType !== 'mouse') return;
      clearTimeout(hoverTimer);
      hoverTimer = setTimeout(() => showTip(hint, e.pageX, e.pageY, null), HoverDelay);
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
      if (hint) hintOn(el, hint);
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

  function draw(rgba, x, y, width, height, imageWidth, imageHeight) {
    const k = Math.max(1, Math.round(window.devicePixelRatio || 1));
    if (offscreen.width !== imageWidth || offscreen.height !== imageHeight || scale !== k) {
      offscreen.width = imageWidth;
      offscreen.height = imageHeight;
      scale = k;
      canvas.width = imageWidth * k;
      canvas.height = imageHeight * k;
      canvas.style.width = imageWidth + 'px';
      canvas.style.height = imageHeight + 'px';
      if (!(x === 0 && y === 0 && width === imageWidth && height === imageHeight)) {
        call('lab_repaint');
        return;
      }
    }
    if (width > 0 && height > 0) {
      const bytes = new Uint8ClampedArray(heap().buffer, rgba, width * height * 4);
      offCtx.putImageData(new ImageData(bytes, width, height), x, y);
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(offscreen, x, y, width, height, x * k, y * k, width * k, height * k);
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
    const pageX = e.pageX;
    const pageY = e.pageY;
    hoverTimer = setTimeout(() => {
      const json = Module.UTF8ToString(call('lab_hint_at', x, y));
      if (!json) return;
      const tip = JSON.parse(json);
      showTip(tip.hint, pageX, pageY, tip.rect);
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
  // A zoom that changes the device pixels per bench pixel redraws the whole bench.
  window.addEventListener('resize', () => {
    if (Math.max(1, Math.round(window.devicePixelRatio || 1)) !== scale) call('lab_repaint');
  });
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
    // Where the window says, kept on the page.
    const maxX = window.scrollX + document.documentElement.clientWidth - menu.offsetWidth;
    const maxY = window.scrollY + document.documentElement.clientHeight - menu.offsetHeight;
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
  // the first one, and every pour starts from a gesture anyway.
  let audio = null;
  let playing = null; // { name, source } of what plays or is about to
  const waves = new Map(); // name -> Promise of an ArrayBuffer, fetched at load
  const decoded = new Map(); // name -> Promise of an AudioBuffer

  for (const name of ['poursol.wav', 'pourliq.wav']) {
    waves.set(name, fetch(name).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null));
  }

  function unlockAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!audio && Context) audio = new Context();
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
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
    if (!name || !audio) return; // a stop, or no gesture yet: silence
    const wanted = { name, source: null };
    playing = wanted;
    buffer(name).then((data) => {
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
  const keepNow = () => call('lab_keep_now');
  window.addEventListener('pagehide', keepNow);
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') keepNow(); });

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
    showMenu([
      { text: TEXTS.open, action: () => fileInput.click() },
      { text: TEXTS.save, action: () => download(fileName) },
      { text: TEXTS.saveAs, action: saveAs },
      null,
      { text: TEXTS.copyLink, action: copyLink },
    ], Math.round(r.right + window.scrollX) + 2, Math.round(r.top + window.scrollY) + 2);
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
  };

  return {
    showWindow, reportGeometry, addControl, place, metric, bench: benchLayout, draw, cursor, touchCue,
    menuEntry, openMenu, filesMenu, showMessage, playSound, keep,
    // for access.js
    showTip, hideTip,
    // for notebook.js
    showDialog,
  };
})();
