// The bench for every pupil: keys handed to the laboratory, a hidden list of
// the bench's items that screen readers read, a polite live region, touch
// feedback (a long press's hint, a pouring finger's cue), contrast, and the
// help. It runs after page.js and only wraps what the page already shows, so
// the page works as before when the laboratory answers no keys.
'use strict';

// What this layer says to the pupil.
const ACCESS_TEXTS = {
  bench: 'Πάγκος εργαστηρίου',
  hint: 'Πάτησε F1 για βοήθεια με τα πλήκτρα και την αφή.',
  helpButton: 'Βοήθεια F1',
  helpTitle: 'Βοήθεια για τα πλήκτρα και την αφή',
  picked: 'Το σήκωσες για να αδειάσεις.',
  accepts: 'Εδώ μπορείς να αδειάσεις.',
  // After the laboratory's own help on the keys, the mouse and touch.
  help: [
    'Σημάδια στην αφή',
    'Κράτα το δάχτυλο λίγο ακίνητο πάνω σε ένα αντικείμενο: βλέπεις τι έχει μέσα.',
    'Όταν σέρνεις για να αδειάσεις, ο κύκλος γίνεται πράσινος με ✓ εκεί που μπορείς να αδειάσεις και κόκκινος με ✕ εκεί που δεν μπορείς.',
  ].join('\n'),
};

Module.access = (function () {
  const page = Module.page;
  const byId = (id) => document.getElementById(id);
  const benchArea = byId('bench');
  const canvas = byId('canvas');
  const cue = byId('cue');
  const tooltip = byId('tooltip');
  const dialog = byId('message');
  const menu = byId('menu');

  // The laboratory's entry points; this version of it may lack some.
  const has = (name) => typeof Module['_' + name] === 'function';
  const call = (name, ...args) => Module['_' + name](...args);

  // The laboratory's key numbers (platform/Keys.h).
  const Keys = new Map([
    ['Tab', 0], ['ArrowLeft', 1], ['ArrowRight', 2], ['ArrowUp', 3], ['ArrowDown', 4],
    ['Enter', 5], [' ', 6], ['Escape', 7], ['Delete', 8], ['F1', 9],
  ]);

  const style = document.createElement('style');
  style.textContent = `
    .access-only { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0;
      overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
    #bench-items { left: 0; top: 0; overflow: clip; pointer-events: none; outline: none; }
    #bench-items > div { position: absolute; box-sizing: border-box; outline: none; }
    /* Two rings, black and white: 3:1 against any picture under them. */
    #bench-items:focus-visible { box-shadow: inset 0 0 0 2px #000, inset 0 0 0 4px #fff; }
    #bench-items > div:focus { box-shadow: 0 0 0 2px #fff, 0 0 0 4px #000, 0 0 0 5px #fff; }
    #bench-items > div.picked { outline: 2px dashed #000; outline-offset: 5px; }
    .button { border-color: #fff #767676 #767676 #fff; }
    .button:active, .button[aria-expanded=true] { border-color: #767676 #fff #fff #767676; }
    .button.flat:hover, .button:focus-visible { border-color: #fff #767676 #767676 #fff; }
    #cue[data-drop] { width: 64px; height: 64px; margin: -32px 0 0 -32px; border-width: 4px; }
    #cue[data-drop]::after {
      position: absolute; left: 50%; top: -34px; width: 28px; height: 28px; margin-left: -14px; border-radius: 50%;
      color: #fff; font: bold 20px/28px "DejaVu Sans", sans-serif; text-align: center; border: 2px solid #fff;
    }
    #cue.below::after { top: auto; bottom: -34px; }
    #cue[data-drop=yes] { border-color: #0b6b2b; }
    #cue[data-drop=yes]::after { content: '✓'; background: #0b6b2b; }
    #cue[data-drop=no] { border-color: #b00020; }
    #cue[data-drop=no]::before {
      content: ''; position: absolute; left: 50%; top: -4px; width: 4px; height: 64px; margin-left: -2px;
      background: #b00020; transform: rotate(45deg);
    }
    #cue[data-drop=no]::after { content: '✕'; background: #b00020; }
    #help-button {
      position: absolute; right: 23px; top: 2px; z-index: 1; height: 16px; padding: 0 4px; font: 11px "DejaVu Sans", Tahoma, sans-serif;
      color: #000; background: #f0f0f0; border: 1px solid; border-color: #fff #404040 #404040 #fff;
    }
    #help-button:focus-visible { outline: 2px solid #000; outline-offset: 1px; }
    .caption { padding-right: 110px; }
    @media (pointer: coarse), (any-pointer: coarse) {
      [role=menuitem] { min-height: 32px; box-sizing: border-box; }
    }
  `;
  document.head.appendChild(style);

  // --- the live region ---------------------------------------------------------
  const live = document.createElement('div');
  live.id = 'announce';
  live.className = 'access-only';
  live.setAttribute('role', 'status');
  live.setAttribute('aria-live', 'polite');
  live.setAttribute('aria-atomic', 'true');
  document.body.appendChild(live);

  // Says text politely. The same text again is said again: emptied first.
  function announce(text) {
    if (live.textContent === text) {
      live.textContent = '';
      setTimeout(() => { live.textContent = text; }, 100);
      return;
    }
    live.textContent = text;
  }

  // --- help ----------------------------------------------------------------------
  const hint = document.createElement('p');
  hint.id = 'access-hint';
  hint.className = 'access-only';
  hint.textContent = ACCESS_TEXTS.hint;
  document.body.appendChild(hint);

  const helpButton = document.createElement('button');
  helpButton.id = 'help-button';
  helpButton.type = 'button';
  helpButton.textContent = ACCESS_TEXTS.helpButton;
  helpButton.title = ACCESS_TEXTS.helpTitle;
  helpButton.addEventListener('click', () => showHelp());

  // The laboratory's help (it shows it as a message), this layer's after it;
  // this layer's alone when the laboratory answers no keys.
  let helping = false;
  const showMessage = page.showMessage;
  page.showMessage = (text) => showMessage(helping ? text + '\n\n' + ACCESS_TEXTS.help : text);

  function showHelp() {
    if (!has('lab_key')) {
      showMessage(ACCESS_TEXTS.help);
      return;
    }
    helping = true;
    try {
      call('lab_key', Keys.get('F1'), 0);
    } finally {
      helping = false;
    }
  }

  document.addEventListener('keydown', (e) => {
    if (e.key !== 'F1' || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault(); // the browser's own help page
    if (!dialog.open) showHelp();
  });

  // On the window's caption, at its right end.
  byId('caption').after(helpButton);

  // --- message boxes and the menu: roles and names ------------------------------------
  dialog.setAttribute('aria-modal', 'true');
  dialog.setAttribute('aria-labelledby', 'message-title');
  dialog.setAttribute('aria-describedby', 'message-text');
  dialog.setAttribute('role', 'alertdialog');
  // A box that asks for a name is a dialog; one that only tells is an alert.
  new MutationObserver(() => {
    if (dialog.open) dialog.setAttribute('role', byId('message-field').hidden ? 'alertdialog' : 'dialog');
  }).observe(dialog, { attributes: true, attributeFilter: ['open'] });
  // A menu is named by the button that opened it.
  new MutationObserver(() => {
    const opener = document.querySelector('[aria-haspopup=menu][aria-expanded=true]');
    if (!menu.hidden && opener) menu.setAttribute('aria-label', opener.getAttribute('aria-label'));
  }).observe(menu, { attributes: true, attributeFilter: ['hidden'] });

  // --- the hidden list of the bench's items ----------------------------------------
  // Laid over the canvas, each item at its place, clear; only the focused one
  // shows a mark. Screen readers read it, a finger exploring the screen finds it.
  const list = document.createElement('div');
  list.id = 'bench-items';
  list.tabIndex = 0;
  list.setAttribute('role', 'application');
  list.setAttribute('aria-label', ACCESS_TEXTS.bench);
  list.setAttribute('aria-describedby', hint.id);
  canvas.after(list);

  let items = []; // as the laboratory told them last
  let told = null; // its JSON, to skip a list that did not change
  const rows = new Map(); // item name -> its element
  let serial = 0;

  const focusInside = () => list.contains(document.activeElement);

  function row(name) {
    let el = rows.get(name);
    if (!el) {
      el = document.createElement('div');
      el.id = 'bench-item-' + ++serial;
      el.tabIndex = -1;
      el.setAttribute('role', 'button');
      const about = document.createElement('span');
      about.id = el.id + '-about';
      about.className = 'access-only';
      el.appendChild(about);
      el.setAttribute('aria-describedby', about.id);
      rows.set(name, el);
    }
    return el;
  }

  // Only what differs is written: rewriting a value as it was still costs
  // the page a style and layout pass, and a frame, each time the list is told.
  function setStyle(el, values) {
    for (const key of Object.keys(values)) if (el.style[key] !== values[key]) el.style[key] = values[key];
  }

  function setAttribute(el, name, value) {
    if (el.getAttribute(name) !== value) el.setAttribute(name, value);
  }

  function place(el, item, holding) {
    setStyle(el, { left: item.x + 'px', top: item.y + 'px', width: item.w + 'px', height: item.h + 'px' });
    // Named by what it is and holds, as its tooltip and more; a screen
    // reader says the rest after it.
    setAttribute(el, 'aria-label', item.description || item.name);
    setAttribute(el, 'data-name', item.name);
    const about = item.picked ? ACCESS_TEXTS.picked : holding && item.accepts ? ACCESS_TEXTS.accepts : '';
    if (el.firstChild.textContent !== about) el.firstChild.textContent = about;
    el.classList.toggle('picked', !!item.picked);
  }

  // The list as the laboratory tells it now, in its focus order; DOM focus
  // follows the laboratory's focus while it is on the bench.
  function sync() {
    setStyle(list, { width: canvas.style.width, height: canvas.style.height });
    if (!has('lab_items_json')) return;
    // The list tells what the picture shows: a screen reader meets no bare canvas.
    canvas.setAttribute('aria-hidden', 'true');
    const json = Module.UTF8ToString(call('lab_items_json'));
    if (json === told) return;
    told = json;
    try {
      items = JSON.parse(json);
    } catch (e) {
      items = [];
    }
    const inside = focusInside();
    const holding = items.some((i) => i.picked);
    const wanted = items.map((item) => {
      const el = row(item.name);
      place(el, item, holding);
      return el;
    });
    const names = new Set(items.map((i) => i.name));
    // (No destructuring here: this Emscripten's optimiser drops it.)
    for (const name of Array.from(rows.keys())) {
      if (!names.has(name)) {
        rows.get(name).remove();
        rows.delete(name);
      }
    }
    const shown = Array.from(list.children);
    if (shown.length !== wanted.length || shown.some((el, i) => el !== wanted[i])) list.append(...wanted);
    if (!inside) return;
    const at = current();
    const target = at >= 0 ? wanted[at] : list;
    if (document.activeElement !== target) target.focus({ preventScroll: true });
  }

  // The item a screen reader should be on: while one is held up for pouring,
  // the one chosen to take it; else the laboratory's focus.
  function current() {
    const chosen = items.findIndex((i) => i.target);
    return chosen >= 0 ? chosen : items.findIndex((i) => i.focused);
  }

  // After the host's repaints, at most a few times a second, and in a
  // repaint's own frame where one comes: a change of the list made apart
  // from a repaint costs the page a frame of its own. The first repaint
  // after a quiet while makes it due; a repaint when it is due tells it
  // (a pour repaints ten times a second); the timer, later than that,
  // catches a repaint that had no other after it.
  const SyncEvery = 150;
  const SyncLate = 100;
  let syncDue = null; // when the list is to be told, or null: it is up to date
  let syncTimer = 0;
  function syncNow() {
    if (syncDue === null) return;
    clearTimeout(syncTimer);
    syncTimer = 0;
    syncDue = null;
    sync();
  }
  const draw = page.draw;
  page.draw = (...args) => {
    draw(...args);
    const now = performance.now();
    if (syncDue === null) {
      syncDue = now + SyncEvery;
      syncTimer = setTimeout(syncNow, SyncEvery + SyncLate);
    } else if (now >= syncDue) {
      // Once the host's frame is over, before the page's frame is made.
      queueMicrotask(syncNow);
    }
  };

  // Only one place in the page's tab order: the list, or its focused item.
  list.addEventListener('focusin', (e) => {
    list.tabIndex = e.target === list ? 0 : -1;
    if (e.target === list) {
      sync();
      const at = current();
      if (at >= 0) rows.get(items[at].name).focus({ preventScroll: true });
    }
  });
  list.addEventListener('focusout', (e) => {
    if (!list.contains(e.relatedTarget)) list.tabIndex = 0;
  });
  // A click on the bench gives the keys to the bench.
  canvas.addEventListener('pointerdown', () => {
    if (has('lab_key')) list.focus({ preventScroll: true });
  });

  // --- keys --------------------------------------------------------------------------

  benchArea.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.key === 'F1' || !Keys.has(e.key) || !has('lab_key')) return;
    if (e.target !== canvas && !list.contains(e.target)) return;
    page.hideTip();
    const used = call('lab_key', Keys.get(e.key), e.shiftKey ? 1 : 0);
    sync();
    // A Tab past the last item (Shift+Tab before the first) that the
    // laboratory did not use moves on to the rest of the page: no key trap.
    if (e.key === 'Tab' && used === 0) return;
    e.preventDefault();
    e.stopPropagation();
  });

  // --- touch: the long press's hint and the pouring finger's cue ---------------------
  let pressAt = null; // client point of a long press, while its finger is down
  let moved = false;
  let tipTimer = 0;

  const cursor = page.cursor;
  page.cursor = (shape) => {
    cursor(shape);
    if (shape === 1) cue.dataset.drop = 'yes';
    else if (shape === 2) cue.dataset.drop = 'no';
    else delete cue.dataset.drop;
  };

  const touchCue = page.touchCue;
  page.touchCue = (shown, x, y) => {
    touchCue(shown, x, y);
    clearTimeout(tipTimer);
    if (shown) {
      placeCue(x, y);
      const r = canvas.getBoundingClientRect();
      pressAt = { x: r.left + x, y: r.top + y };
      moved = false;
      const json = Module.UTF8ToString(call('lab_hint_at', x, y));
      if (json) {
        // Above the finger, which would hide it below.
        page.showTip(JSON.parse(json).hint, pressAt.x + window.scrollX, pressAt.y + window.scrollY, null);
        tooltip.style.top = Math.max(0, pressAt.y + window.scrollY - tooltip.offsetHeight - 80) + 'px';
      }
      return;
    }
    pressAt = null;
    // A press that did not move leaves its hint a while to be read.
    if (moved) page.hideTip();
    else tipTimer = setTimeout(page.hideTip, 3000);
  };

  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'mouse' || !pressAt || cue.hidden) return;
    if (!moved && Math.hypot(e.clientX - pressAt.x, e.clientY - pressAt.y) > 8) {
      moved = true;
      page.hideTip();
    }
    const r = canvas.getBoundingClientRect();
    placeCue(e.clientX - r.left, e.clientY - r.top);
  });

  // Its mark above the finger, below it at the bench's top edge.
  function placeCue(x, y) {
    Object.assign(cue.style, { left: x + 'px', top: y + 'px' });
    cue.classList.toggle('below', y < 70);
  }
  cue.setAttribute('aria-hidden', 'true');

  // For people and programs that look closer.
  if (window.orventila) {
    window.orventila.announce = announce;
    window.orventila.benchItems = () => items;
  }

  return { announce, sync, showHelp, texts: ACCESS_TEXTS };
})();
