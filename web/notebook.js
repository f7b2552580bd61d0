// The lab notebook beside the laboratory's window: its lines (the newest in
// view), a graph per tube drawn by the laboratory, the exports (CSV, a
// printable page, a graph as PNG), the replay of a file's recording, and the
// announcements of what happens. A panel of its own, laid over the page: the
// laboratory's window keeps its size and place; on a narrow screen it covers
// the window until closed.
'use strict';

// What the notebook says to the pupil.
const NOTEBOOK_TEXTS = {
  title: 'Τετράδιο εργαστηρίου',
  close: 'Κλείσιμο',
  lines: 'Τι έγινε στον πάγκο',
  tube: 'Γράφημα για:',
  noTube: 'Δεν υπάρχει ακόμα σωλήνας με γράφημα.',
  graph: 'Γράφημα του σωλήνα',
  csv: 'Πίνακας (CSV)',
  html: 'Σελίδα για εκτύπωση',
  png: 'Γράφημα (PNG)',
  csvName: 'τετράδιο.csv',
  htmlName: 'τετράδιο.html',
  pngName: 'γράφημα.png',
  replayTitle: 'Επανάληψη πειράματος',
  replayQuestion: 'Το αρχείο κρατά τι έκανε ο μαθητής. Να το δεις να ξαναγίνεται;',
  replayRunning: 'Επανάληψη σε εξέλιξη…',
  replayFaster: 'Πιο γρήγορα ×4',
  replayStop: 'Σταμάτημα',
  replayDone: 'Η επανάληψη τελείωσε.',
};

Module.notebook = (function () {
  const page = Module.page;
  const call = (name, ...args) => Module['_' + name](...args);
  const text = (pointer) => Module.UTF8ToString(pointer);
  const GRAPH_WIDTH = 480;
  const GRAPH_HEIGHT = 300;

  const PANEL_WIDTH = 500;
  const PANEL_LEAST = 320;
  const style = document.createElement('style');
  style.textContent = `
    #notebook {
      position: absolute; z-index: 5; width: 500px; box-sizing: border-box; display: flex; flex-direction: column;
      background: #f0f0f0; border: 2px outset #d4d0c8; box-shadow: 2px 2px 6px rgba(0, 0, 0, 0.4);
    }
    #notebook[hidden] { display: none; }
    #notebook.overlay { position: fixed; left: 0; right: 0; top: 0; bottom: 0; width: auto; }
    #notebook .caption { display: flex; padding-right: 2px; }
    #notebook .caption span { flex: 1; overflow: hidden; }
    #notebook-close { font: inherit; height: 16px; margin-top: 1px; padding: 0 4px; }
    #notebook-lines { margin: 4px; padding: 2px 4px; height: 180px; overflow-y: auto; background: #fff;
      border: 1px inset #d4d0c8; list-style: none; flex: 1 1 auto; }
    #notebook-lines li { padding: 1px 0; }
    #notebook .row { display: flex; gap: 4px; align-items: center; margin: 0 4px 4px; flex-wrap: wrap; }
    #notebook-graph { display: block; margin: 0 auto 4px; max-width: 100%; background: #fff; border: 1px solid #a0a0a0; }
    #notebook-empty { margin: 0 4px 4px; }
    #notebook button { font: inherit; min-height: 24px; }
    #notebook-replay[hidden] { display: none; }
  `;
  document.head.appendChild(style);

  const panel = document.createElement('section');
  panel.id = 'notebook';
  panel.hidden = true;
  panel.setAttribute('aria-label', NOTEBOOK_TEXTS.title);
  panel.innerHTML = `
    <div class="caption"><span></span><button type="button" id="notebook-close"></button></div>
    <ol id="notebook-lines" tabindex="0"></ol>
    <div class="row"><label for="notebook-tube"></label><select id="notebook-tube"></select></div>
    <canvas id="notebook-graph" width="${GRAPH_WIDTH}" height="${GRAPH_HEIGHT}" role="img"></canvas>
    <p id="notebook-empty" hidden></p>
    <div class="row">
      <button type="button" id="notebook-csv"></button>
      <button type="button" id="notebook-html"></button>
      <button type="button" id="notebook-png"></button>
    </div>
    <div class="row" id="notebook-replay" hidden>
      <span id="notebook-replay-state"></span>
      <button type="button" id="notebook-play" hidden></button>
      <button type="button" id="notebook-faster"></button>
      <button type="button" id="notebook-stop"></button>
    </div>`;
  document.body.appendChild(panel);
  const $ = (id) => document.getElementById(id);
  panel.querySelector('.caption span').textContent = NOTEBOOK_TEXTS.title;
  $('notebook-close').textContent = '✕';
  $('notebook-close').title = NOTEBOOK_TEXTS.close;
  $('notebook-close').setAttribute('aria-label', NOTEBOOK_TEXTS.close);
  const list = $('notebook-lines');
  list.setAttribute('aria-label', NOTEBOOK_TEXTS.lines);
  panel.querySelector('label').textContent = NOTEBOOK_TEXTS.tube;
  const tubes = $('notebook-tube');
  const graph = $('notebook-graph');
  const empty = $('notebook-empty');
  empty.textContent = NOTEBOOK_TEXTS.noTube;
  $('notebook-csv').textContent = NOTEBOOK_TEXTS.csv;
  $('notebook-html').textContent = NOTEBOOK_TEXTS.html;
  $('notebook-png').textContent = NOTEBOOK_TEXTS.png;
  $('notebook-play').textContent = NOTEBOOK_TEXTS.replayTitle;
  $('notebook-faster').textContent = NOTEBOOK_TEXTS.replayFaster;
  $('notebook-stop').textContent = NOTEBOOK_TEXTS.replayStop;

  // Beside the laboratory's window where the page has room, over it where not.
  function place() {
    const win = $('window');
    const room = document.documentElement.clientWidth;
    const r = win ? win.getBoundingClientRect() : { right: 0, top: 0 };
    const left = r.right + window.scrollX + 8;
    // Narrower where the fitted window leaves less than its full width.
    const width = Math.min(PANEL_WIDTH, room + window.scrollX - left);
    const overlay = width < PANEL_LEAST;
    panel.classList.toggle('overlay', overlay);
    if (!overlay) {
      panel.style.left = left + 'px';
      panel.style.top = (r.top + window.scrollY) + 'px';
      panel.style.width = width + 'px';
    } else {
      panel.style.left = panel.style.top = panel.style.width = '';
    }
  }

  function addLine(line) {
    const item = document.createElement('li');
    item.textContent = line;
    list.appendChild(item);
  }
  const scrollToNewest = () => { list.scrollTop = list.scrollHeight; };

  function reload() {
    list.textContent = '';
    for (const line of text(call('lab_notebook_lines')).split('\n')) if (line) addLine(line);
    scrollToNewest();
    refreshTubes();
  }

  function refreshTubes() {
    const chosen = tubes.value;
    const names = text(call('lab_notebook_tubes')).split('\n').filter((t) => t);
    tubes.textContent = '';
    names.forEach((name, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = name;
      tubes.appendChild(option);
    });
    if (names.length > 0) tubes.value = chosen !== '' && Number(chosen) < names.length ? chosen : String(names.length - 1);
    drawGraph();
  }

  // The laboratory's own drawing of the chosen tube's graph.
  function drawGraph() {
    const none = tubes.options.length === 0;
    graph.hidden = none;
    empty.hidden = !none;
    if (none || panel.hidden) return;
    const rgba = call('lab_graph', Number(tubes.value), GRAPH_WIDTH, GRAPH_HEIGHT);
    if (!rgba) return;
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, GRAPH_WIDTH * GRAPH_HEIGHT * 4).slice();
    graph.getContext('2d').putImageData(new ImageData(pixels, GRAPH_WIDTH, GRAPH_HEIGHT), 0, 0);
    graph.setAttribute('aria-label', NOTEBOOK_TEXTS.graph + ' ' + tubes.options[tubes.selectedIndex].textContent);
  }
  tubes.addEventListener('change', drawGraph);
  // The graph follows the bench while the panel shows; hidden, no timer runs.
  let follow = 0;
  function show(shown) {
    panel.hidden = !shown;
    clearInterval(follow);
    follow = shown ? setInterval(drawGraph, 500) : 0;
  }

  function toggle() {
    show(panel.hidden);
    if (panel.hidden) return;
    place();
    reload();
  }
  $('notebook-close').addEventListener('click', () => show(false));
  window.addEventListener('resize', () => { if (!panel.hidden) place(); });

  function save(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  const bytesOf = (pointer) => Module.HEAPU8.slice(pointer, pointer + call('lab_result_size'));
  $('notebook-csv').addEventListener('click', () =>
    save(bytesOf(call('lab_notebook_csv')), NOTEBOOK_TEXTS.csvName, 'text/csv;charset=utf-8'));
  // The printable page opens in a new tab (the browser prints it); a
  // blocked tab still gets the file.
  $('notebook-html').addEventListener('click', () => {
    const bytes = bytesOf(call('lab_notebook_html'));
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/html;charset=utf-8' }));
    if (!window.open(url, '_blank')) save(bytes, NOTEBOOK_TEXTS.htmlName, 'text/html;charset=utf-8');
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  });
  $('notebook-png').addEventListener('click', () => {
    if (tubes.options.length === 0) return;
    save(bytesOf(call('lab_graph_png', Number(tubes.value), GRAPH_WIDTH, GRAPH_HEIGHT)), NOTEBOOK_TEXTS.pngName, 'image/png');
  });

  // --- replay --------------------------------------------------------------------
  let speed = 1;
  let replaying = false;
  let last = 0;
  function step(now) {
    if (!replaying) return;
    const ms = Math.max(0, Math.round((now - last) * speed));
    last = now;
    if (call('lab_replay_play', ms)) {
      requestAnimationFrame(step);
      return;
    }
    endReplay(NOTEBOOK_TEXTS.replayDone);
  }
  function startReplay(fast) {
    if (!call('lab_replay_start')) return false;
    speed = fast ? 4 : 1;
    replaying = true;
    $('notebook-play').hidden = true;
    if (panel.hidden) toggle(); else reload();
    $('notebook-replay').hidden = false;
    $('notebook-faster').hidden = fast;
    $('notebook-stop').hidden = false;
    $('notebook-replay-state').textContent = NOTEBOOK_TEXTS.replayRunning;
    last = performance.now();
    requestAnimationFrame(step);
    return true;
  }
  function endReplay(said) {
    replaying = false;
    $('notebook-faster').hidden = true;
    $('notebook-stop').hidden = true;
    $('notebook-replay-state').textContent = said || '';
    if (!said) $('notebook-replay').hidden = true;
  }
  $('notebook-faster').addEventListener('click', () => { speed = 4; $('notebook-faster').hidden = true; });
  $('notebook-stop').addEventListener('click', () => { call('lab_replay_stop'); endReplay(''); });
  window.addEventListener('orventila-opened', (e) => {
    const detail = e.detail || {};
    if (replaying) endReplay('');
    $('notebook-play').hidden = true;
    if (detail.quiet || !detail.answer || !detail.answer.recording) return;
    // Offered in the notebook, not in a box: a file opens without a word
    // unless it has a card, and the pupil's next click is not taken away.
    $('notebook-replay').hidden = false;
    $('notebook-play').hidden = false;
    $('notebook-faster').hidden = true;
    $('notebook-stop').hidden = true;
    $('notebook-replay-state').textContent = NOTEBOOK_TEXTS.replayQuestion;
  });
  $('notebook-play').addEventListener('click', () => startReplay(false));

  // --- announcements: the page's polite live region when it has one ---------------
  let ownLive = null;
  function announce(said) {
    if (Module.access && Module.access.announce) {
      Module.access.announce(said);
      return;
    }
    if (!ownLive) {
      ownLive = document.createElement('div');
      ownLive.id = 'notebook-announce';
      ownLive.setAttribute('role', 'status');
      ownLive.setAttribute('aria-live', 'polite');
      Object.assign(ownLive.style, { position: 'absolute', width: '1px', height: '1px', overflow: 'hidden', clip: 'rect(0 0 0 0)' });
      document.body.appendChild(ownLive);
    }
    ownLive.textContent = said;
  }

  function line(said, tubesChanged) {
    if (panel.hidden) return;
    addLine(said);
    scrollToNewest();
    if (tubesChanged) refreshTubes();
  }

  const api = { toggle, line, reset: () => { if (!panel.hidden) reload(); }, announce, startReplay, texts: NOTEBOOK_TEXTS };
  if (window.orventila) window.orventila.notebook = api;
  return api;
})();
