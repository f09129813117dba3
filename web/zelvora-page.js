// Zelvora in a browser page: the game module's frames on the canvas, its
// timer, the pointer over the canvas, the menu bar and the status line, in
// the window's texts, which the build put into the page from the resource
// tables. Every rule of the game, its recording and its replay is the
// module's; this script only carries events to it and frames from it.
import createZelvora from './zelvora.js';
import { printable } from './printable.js';

const kTickMilliseconds = 100;
const kWidth = 800;
const kHeight = 600;
// A recording is read into the module's memory before it plays, so a file
// past this size is refused rather than left to exhaust the page's memory:
// an hour of play records a few megabytes.
const kMaxRecordingMegabytes = 64;
// Where a recording to play lies in the module's file system.
const kReplayPath = '/replay.zrec';
// A link's server that sends nothing for this long is given up on, so that
// one that stalls does not keep the game waiting for ever.
const kStallSeconds = 30;

const parameters = new URLSearchParams(location.search);
const tables = JSON.parse(document.getElementById('tables').textContent);

function stringNamed(name) {
  return tables.strings.strings.find((entry) => entry.name === name);
}

// What the status line shows for a command: its string up to "\n".
function promptOf(command) {
  const entry = tables.strings.strings.find((candidate) => candidate.id === command);
  return entry ? entry.text.split('\n')[0] : '';
}

function tr(context, source) {
  const entry = tables.translations.translations.find(
    (candidate) => candidate.context === context && candidate.source === source);
  return entry ? entry.text : source;
}

function arg(text, ...values) {
  return text.replace(/%(\d)/g, (whole, number) => String(values[number - 1] ?? whole));
}

// The page has no keys for its menus: the mnemonic's marker and the
// shortcut's text are left out.
function menuLabel(text) {
  return text.split('\t')[0].replace(/&(.)/g, '$1');
}

// The window's status bar: a highlighted command's prompt, else the note
// of the moment (a replay and how it ended), else idle.
class StatusLine {
  constructor(element, idle) {
    this.element = element;
    this.idle = idle;
    this.prompt = '';
    this.note = '';
    this.show();
  }

  showPrompt(prompt) {
    this.prompt = prompt;
    this.show();
  }

  setNote(note) {
    this.note = note;
    this.show();
  }

  show() {
    this.element.textContent = this.prompt || this.note || this.idle;
  }
}

// The game timer. Each tick is due a whole period after the one before,
// however late the page ran that one, so the period holds on average; a
// page held up past a whole period ticks once at once and counts on from
// there rather than catching up in a burst.
class Ticker {
  constructor(period, tick) {
    this.period = period;
    this.tick = tick;
    this.timer = undefined;
  }

  // Starting again replaces the running timer: the next tick is a full
  // period away.
  start() {
    clearTimeout(this.timer);
    this.due = performance.now() + this.period;
    this.schedule();
  }

  schedule() {
    this.timer = setTimeout(() => this.fire(), Math.max(0, this.due - performance.now()));
  }

  fire() {
    this.tick();
    this.due = Math.max(this.due + this.period, performance.now());
    this.schedule();
  }
}

// ?timing=N: the page's own work per tick (the step and its frame composed
// into the image, then the image put on the canvas) over N ticks, logged
// once as one line of JSON.
class TickTiming {
  constructor(ticks) {
    this.ticks = ticks;
    this.step = [];
    this.put = [];
  }

  add(stepMilliseconds, putMilliseconds) {
    if (this.step.length >= this.ticks)
      return;
    this.step.push(stepMilliseconds);
    this.put.push(putMilliseconds);
    if (this.step.length === this.ticks) {
      const total = this.step.map((step, index) => step + this.put[index]);
      console.info(`zelvora timing ${JSON.stringify({
        ticks: this.ticks, step: summary(this.step), put: summary(this.put), total: summary(total) })}`);
    }
  }
}

function summary(milliseconds) {
  const sorted = [...milliseconds].sort((a, b) => a - b);
  const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  const round = (value) => Math.round(value * 1000) / 1000;
  return { mean: round(sorted.reduce((sum, value) => sum + value, 0) / sorted.length), median: round(at(0.5)),
           p95: round(at(0.95)), max: round(sorted[sorted.length - 1]) };
}

const canvas = document.getElementById('view');
const canvasContext = canvas.getContext('2d', { alpha: false });
const status = new StatusLine(document.getElementById('status'), stringNamed('AFX_IDS_IDLEMESSAGE').text);
const appTitle = stringNamed('AFX_IDS_APP_TITLE').text;
const okText = tables.about.items.find((item) => item.kind === 'button').text;
document.title = stringNamed('IDR_MAINFRAME').text.split('\n')[0];

// How the module answered the last recording it was asked to play.
let refusal = null;
// The replay's name as the page shows it.
let replayName = '';

// The module comes gzip-compressed (the sky's pixels are most of it), and
// the browser's own inflater opens it as it arrives. A module that cannot be
// had is told in the status line and a message, with the reason in the
// page's words: the server's answer, a connection that failed, or a file
// that cannot be read as the module.
function instantiateModule(imports, receive) {
  let reason = tr('CZelvoraPage', 'the connection failed');
  fetch('zelvora.wasm.gz').then((response) => {
    if (!response.ok) {
      reason = `${response.status} ${response.statusText}`;
      throw new Error(`zelvora.wasm.gz: ${reason}`);
    }
    reason = tr('CZelvoraPage', 'its file cannot be read');
    const wasm = new Response(response.body.pipeThrough(new DecompressionStream('gzip')),
      { headers: { 'Content-Type': 'application/wasm' } });
    return WebAssembly.instantiateStreaming(wasm, imports);
  }).then(({ instance, module }) => receive(instance, module), (error) => {
    console.error(`zelvora: the game cannot be loaded: ${error.message}`);
    const text = arg(tr('CZelvoraPage', 'The game cannot be loaded (%1).'), reason);
    status.setNote(text);
    showMessage(text);
  });
  return {};
}

const zelvora = await createZelvora({
  instantiateWasm: instantiateModule,
  onReplayEnded(outcome, steps, line, tick) {
    const notes = {
      ended: () => tr('CZelvoraApp', 'The replay has ended; the game goes on'),
      diverged: () => arg(tr('CZelvoraApp',
        'The replay differs from the recording at line %1 (step %2); the game goes on from here'), line, tick),
      malformed: () => arg(tr('CZelvoraApp',
        'The replay stopped at line %1, which cannot be read; the game goes on from here'), line),
      'read-failed': () => tr('CZelvoraApp',
        'The replay stopped: the file cannot be read further; the game goes on from here'),
    };
    // As the window tells its standard error.
    if (outcome === 'ended')
      console.info(`zelvora: ${replayName}: the replay ended after ${steps} steps; the game goes on live`);
    else
      console.warn(`zelvora: ${replayName}: the replay ${outcome} at line ${line} after ${steps} steps`);
    status.setNote(notes[outcome]());
  },
  onRecordingStopped(reason) {
    status.setNote(arg(tr('CZelvoraApp', 'The recording stopped: the recording file cannot be written to (%1)'),
      reason));
  },
  onReplayRefused(line, reason) {
    refusal = { line, reason };
  },
});

const recordingPath = zelvora.UTF8ToString(zelvora._zelvora_start());
const imageAddress = zelvora._zelvora_image();

// The module's memory can grow, and a grown memory is a new buffer, so the
// view of the image is made afresh for each put.
function show() {
  const pixels = new Uint8ClampedArray(zelvora.HEAPU8.buffer, imageAddress, kWidth * kHeight * 4);
  canvasContext.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0);
}

function paint() {
  zelvora._zelvora_paint();
  show();
}

// Paints asked for within one task make one paint, as the window's
// updates do: a menu closing over the view as its New command runs.
let paintRequested = false;
function requestPaint() {
  if (paintRequested)
    return;
  paintRequested = true;
  queueMicrotask(() => {
    paintRequested = false;
    paint();
  });
}

// Any other count than a positive whole number would store two numbers a
// tick for ever and never log them.
function tickTimingAsked() {
  if (!parameters.has('timing'))
    return null;
  const ticks = parameters.get('timing');
  if (/^\d+$/.test(ticks) && Number(ticks) > 0)
    return new TickTiming(Number(ticks));
  console.warn(`zelvora: ?timing=${printable(ticks)} is not a positive whole number of ticks; it is ignored`);
  return null;
}

const timing = tickTimingAsked();
const ticker = new Ticker(kTickMilliseconds, () => {
  const start = performance.now();
  zelvora._zelvora_tick();
  const stepped = performance.now();
  show();
  timing?.add(stepped - start, performance.now() - stepped);
});

// The frame pixel under the pointer: the one whose square holds it, on a
// canvas shown at any size.
function framePoint(event) {
  const box = canvas.getBoundingClientRect();
  return [Math.floor((event.clientX - box.left) * kWidth / box.width),
          Math.floor((event.clientY - box.top) * kHeight / box.height)];
}

canvas.addEventListener('pointermove', (event) => {
  // A button pressed or let go while another is held comes as a
  // pointermove too, naming the button; it is no move. An open menu takes
  // the pointer, as the window's popup menus do.
  if (event.button === -1 && !openMenu)
    zelvora._zelvora_pointer_move(...framePoint(event));
});
// Every press comes as a mousedown, the second of a double click too and
// one made while another button is held, which pointerdown leaves out.
canvas.addEventListener('mousedown', (event) => {
  zelvora._zelvora_pointer_down(...framePoint(event), event.button, event.buttons, event.shiftKey, event.ctrlKey);
});
// The browser's own menu would cover the view.
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

function showMessage(text) {
  const box = document.getElementById('message');
  box.querySelector('h1').textContent = appTitle;
  box.querySelector('.texts').textContent = text;
  box.querySelector('button').textContent = okText;
  box.showModal();
}

// Boxes over the view paint it once as they close, as the window's do.
for (const box of document.querySelectorAll('dialog'))
  box.addEventListener('close', requestPaint);

// Reads `body`, a stream of the recording's bytes, into the module's file
// system until `signal` abandons it; an error that says why when it cannot
// be.
async function storeRecording(body, signal) {
  const limit = kMaxRecordingMegabytes * 1024 * 1024;
  // A replay that plays now reads the file it opened, which goes on
  // existing under no name.
  if (zelvora.FS.analyzePath(kReplayPath).exists)
    zelvora.FS.unlink(kReplayPath);
  const file = zelvora.FS.open(kReplayPath, 'w');
  const reader = body.getReader();
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      signal.throwIfAborted();
      if (done)
        return;
      size += value.length;
      if (size > limit) {
        await reader.cancel();
        throw new Error(arg(tr('CZelvoraPage', 'The file is larger than %1 MB, the most a recording may hold here.'),
          kMaxRecordingMegabytes));
      }
      zelvora.FS.write(file, value, 0, value.length);
    }
  } finally {
    zelvora.FS.close(file);
  }
}

// Gives up on a fetch through its controller once nothing has come for
// kStallSeconds.
class StallWatch {
  constructor(controller, reason) {
    this.controller = controller;
    this.reason = reason;
    controller.signal.addEventListener('abort', () => this.stop());
    this.feed();
  }

  feed() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.controller.abort(this.reason), kStallSeconds * 1000);
  }

  stop() {
    clearTimeout(this.timer);
  }
}

function fetchProblem(reason) {
  return new Error(arg(tr('CZelvoraPage', 'The recording cannot be fetched (%1).'), reason));
}

// The link's recording is fetched from the page's own server alone, as a
// shared game: a link elsewhere, or one that carries its own data, would
// play what another chose under this page's name.
function ownAddress(link) {
  let address = null;
  try {
    address = new URL(link, location.href);
  } catch {
    // An address that cannot be read is on no server of the page's.
  }
  if (!address || address.origin !== location.origin || !['http:', 'https:'].includes(address.protocol))
    throw new Error(tr('CZelvoraPage', 'The recording is not on the server of this page.'));
  return address;
}

// The recording at `address` as a stream of its bytes, given up on through
// `controller` when the server stalls; the errors say why in the page's
// words.
async function fetchRecording(address, controller) {
  const watch = new StallWatch(controller,
    fetchProblem(arg(tr('CZelvoraPage', 'the server sent nothing for %1 s'), kStallSeconds)));
  const broken = () => {
    watch.stop();
    return fetchProblem(tr('CZelvoraPage', 'the connection failed'));
  };
  const response = await fetch(address, { mode: 'same-origin', signal: controller.signal }).catch(() => {
    throw broken();
  });
  if (!response.ok) {
    watch.stop();
    throw fetchProblem(`${response.status} ${response.statusText}`);
  }
  const reader = response.body.getReader();
  return new ReadableStream({
    async pull(out) {
      const { done, value } = await reader.read().catch(() => {
        throw broken();
      });
      watch.feed();
      if (done) {
        watch.stop();
        out.close();
      } else {
        out.enqueue(value);
      }
    },
    cancel(reason) {
      watch.stop();
      return reader.cancel(reason);
    },
  });
}

// The recording being read in, with the note the status line shows of it
// meanwhile. The user's New or Open abandons it: a link that loads slowly
// must neither keep the game waiting nor replace the game the user chose.
let loading = null;

function abandonLoading() {
  if (!loading)
    return;
  loading.controller.abort();
  if (loading.note)
    status.setNote('');
  loading = null;
}

// Plays the recording called `name` whose bytes `open(controller)` fetches,
// in a new game, after the module has read it whole once, with `note` in the
// status line while it loads; a recording that cannot be had or read is
// refused with a message, and the game goes on as it was.
async function playRecording(name, open, note = '') {
  abandonLoading();
  const controller = new AbortController();
  const current = { controller, note };
  loading = current;
  if (note)
    status.setNote(note);
  const shown = printable(name);
  let problem = null;
  try {
    await storeRecording(await open(controller), controller.signal);
    refusal = null;
    if (!zelvora.ccall('zelvora_open_replay', 'number', ['string', 'string'], [kReplayPath, name])) {
      problem = refusal.line ? arg(tr('CZelvoraPage', 'Line %1 cannot be read: %2'), refusal.line, refusal.reason)
                             : refusal.reason;
    }
  } catch (error) {
    // A stall gives its own reason, whatever the fetch made of it.
    problem = (controller.signal.aborted ? controller.signal.reason : error).message;
  }
  // The user chose otherwise meanwhile, and that has been done.
  if (loading !== current)
    return;
  loading = null;
  if (problem) {
    if (note)
      status.setNote('');
    if (zelvora.FS.analyzePath(kReplayPath).exists)
      zelvora.FS.unlink(kReplayPath);
    console.warn(`zelvora: ${shown}: ${problem}`);
    showMessage(`${arg('%1「%2」。', tr('CZelvoraApp', 'Cannot open'), shown)}\n${problem}\n` +
                tr('CZelvoraPage', 'The game goes on as it was.'));
    return;
  }
  replayName = shown;
  status.setNote(arg(tr('CZelvoraApp', 'Replaying: %1'), shown));
  show();
}

function onFileNew() {
  // The game carries on: the view is painted once and the timer restarts.
  abandonLoading();
  requestPaint();
  ticker.start();
}

const fileInput = document.getElementById('recording-file');
fileInput.addEventListener('change', () => {
  const file = fileInput.files[0];
  fileInput.value = '';
  if (file)
    playRecording(file.name, async () => file.stream());
});

function onOpenRecording() {
  fileInput.click();
}

let downloadAddress = null;
function onDownloadRecording() {
  const bytes = zelvora.FS.readFile(recordingPath);
  if (downloadAddress)
    URL.revokeObjectURL(downloadAddress);
  downloadAddress = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = downloadAddress;
  link.download = `zelvora-${new Date().toISOString().replace(/[:.]/g, '-')}.zrec`;
  link.click();
}

function onAppAbout() {
  const box = document.getElementById('about');
  box.querySelector('h1').textContent = tables.about.caption;
  const texts = box.querySelector('.texts');
  texts.replaceChildren(...tables.about.items.filter((item) => item.kind === 'text').map((item) => {
    const line = document.createElement('p');
    line.textContent = item.text;
    return line;
  }));
  box.querySelector('button').textContent = okText;
  box.showModal();
}

// The window's commands that make sense in a page, from its menu table,
// and the page's own two, which follow New in its menu.
const commands = new Map([
  [stringNamed('ID_FILE_NEW').id, onFileNew],
  [stringNamed('ID_APP_ABOUT').id, onAppAbout],
]);
const pageItems = [
  { text: tr('CZelvoraPage', '&Open a Recording...'),
    prompt: tr('CZelvoraPage', 'Play a recording back step by step, then play on'), run: onOpenRecording },
  { text: tr('CZelvoraPage', '&Download the Recording'),
    prompt: tr('CZelvoraPage', 'Download the game so far as a recording'), run: onDownloadRecording },
];

let openMenu = null;
// Where the keyboard's focus was as the menus opened.
let focusBeforeMenu = null;

// A hidden item that kept the focus would run again on Enter or Space: the
// focus goes back to where it was as the menus opened. Focus that has left
// the menu stays where it went.
function returnFocusFrom(title) {
  if (!title.parentElement.contains(document.activeElement))
    return;
  if (focusBeforeMenu?.isConnected && focusBeforeMenu !== document.body)
    focusBeforeMenu.focus();
  else
    document.activeElement.blur();
}

function closeMenu() {
  if (!openMenu)
    return;
  const title = openMenu;
  title.classList.remove('open');
  openMenu = null;
  status.showPrompt('');
  returnFocusFrom(title);
  // Its list lay over the view.
  requestPaint();
}

function openMenuOf(title) {
  const previous = openMenu;
  if (!previous)
    focusBeforeMenu = document.activeElement;
  openMenu = title;
  title.classList.add('open');
  if (previous) {
    previous.classList.remove('open');
    returnFocusFrom(previous);
  }
}

function buildMenus() {
  const bar = document.getElementById('menubar');
  for (const menu of tables.menu.menus) {
    const items = [];
    for (const item of menu.items) {
      if (item.separator || !commands.has(item.command))
        continue;
      items.push({ text: item.text, prompt: promptOf(item.command), run: commands.get(item.command) });
      if (item.command === stringNamed('ID_FILE_NEW').id)
        items.push(...pageItems);
    }
    if (items.length === 0)
      continue;
    const wrapper = document.createElement('div');
    wrapper.className = 'menu';
    const title = document.createElement('button');
    title.className = 'menu-title';
    title.textContent = menuLabel(menu.text);
    title.addEventListener('click', () => (openMenu === title ? closeMenu() : openMenuOf(title)));
    // A press on a title leaves the focus where it was, to go back to.
    title.addEventListener('mousedown', (event) => event.preventDefault());
    title.addEventListener('mouseenter', () => {
      if (openMenu && openMenu !== title)
        openMenuOf(title);
    });
    const list = document.createElement('div');
    list.className = 'menu-items';
    list.setAttribute('role', 'menu');
    for (const item of items) {
      const entry = document.createElement('button');
      entry.className = 'menu-item';
      entry.setAttribute('role', 'menuitem');
      entry.textContent = menuLabel(item.text);
      entry.addEventListener('mouseenter', () => status.showPrompt(item.prompt));
      entry.addEventListener('focus', () => status.showPrompt(item.prompt));
      entry.addEventListener('mouseleave', () => status.showPrompt(''));
      entry.addEventListener('click', () => {
        closeMenu();
        item.run();
      });
      list.append(entry);
    }
    wrapper.append(title, list);
    // Focus leaving an open menu, with Tab, closes it, as in the window.
    wrapper.addEventListener('focusout', (event) => {
      if (openMenu === title && !wrapper.contains(event.relatedTarget))
        closeMenu();
    });
    bar.append(wrapper);
  }
  // A press outside an open menu only closes it, as in the window.
  document.addEventListener('mousedown', (event) => {
    if (openMenu && !openMenu.parentElement.contains(event.target)) {
      event.stopPropagation();
      event.preventDefault();
      closeMenu();
    }
  }, true);
  // Escape closes the open menu; the arrows move through its items and
  // from menu to menu, as in the window.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      closeMenu();
      return;
    }
    const down = { ArrowDown: 1, ArrowUp: -1 }[event.key];
    const across = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
    if (!openMenu || (!down && !across))
      return;
    event.preventDefault();
    if (down) {
      const items = [...openMenu.nextElementSibling.querySelectorAll('.menu-item')];
      const at = items.indexOf(document.activeElement);
      const next = at < 0 ? (down > 0 ? 0 : items.length - 1) : (at + down + items.length) % items.length;
      items[next].focus();
      return;
    }
    const titles = [...bar.querySelectorAll('.menu-title')];
    const title = titles[(titles.indexOf(openMenu) + across + titles.length) % titles.length];
    openMenuOf(title);
    title.nextElementSibling.querySelector('.menu-item').focus();
  });
}

buildMenus();
// Every shell paints the first frame before the first tick.
paint();
// The game waits for a link's recording, which starts a game of its own,
// until it plays or is given up on.
const shared = parameters.get('replay');
if (shared) {
  await playRecording(shared, (controller) => fetchRecording(ownAddress(shared), controller),
    arg(tr('CZelvoraPage', 'Fetching the recording: %1'), printable(shared)));
}
ticker.start();
