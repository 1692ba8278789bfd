// The page side of NUV's web console: draws the cells the game's console sends,
// queues keydown and keyup events for it, sounds its tones through Web Audio,
// and holds its waits while the page is hidden or too small to be legible.
// The C++ backend (web_console.cpp) calls the methods of globalThis.nuvPage.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  // Below this font size in CSS pixels the field's glyphs blur into each other.
  const MIN_LEGIBLE_FONT_PX = 8;
  const BASE_FONT_PX = 16;
  const TONE_GAIN = 0.08;

  const screenElement = document.getElementById('nuv-screen');
  const stageElement = document.getElementById('nuv-stage');
  const cursorElement = document.getElementById('nuv-cursor');
  const noticeElement = document.getElementById('nuv-notice');
  const noteElement = document.getElementById('nuv-note');
  const messagesElement = document.getElementById('nuv-messages');
  const openElement = document.getElementById('nuv-open');
  const pickerElement = document.getElementById('nuv-recording');

  // The cells as drawn: the glyph and attribute of each, in reading order.
  const glyphs = new Array(COLUMNS * ROWS).fill(' ');
  const attributes = new Array(COLUMNS * ROWS).fill(7);
  const cells = [];
  for (let row = 0; row < ROWS; ++row) {
    const line = document.createElement('div');
    line.className = 'nuv-row';
    for (let column = 0; column < COLUMNS; ++column) {
      const cell = document.createElement('span');
      cell.className = 'f7 b0';
      cell.textContent = ' ';
      line.appendChild(cell);
      cells.push(cell);
    }
    screenElement.appendChild(line);
  }

  let status = 'running';
  let audio = null;
  let tooSmall = false;
  let wasHeld = false;  // the page was hidden or too small when last looked at
  let escapedBehindNotice = false;  // ESC typed behind the notice, not yet taken by the game
  const queue = [];
  const keysDown = new Map();  // keys pressed in the page and not yet released, with their presses
  let inputWaiters = [];
  let holdWaiters = [];
  let newRunWaiter = null;
  const newRunKeys = new Set();  // keys pressed after the end, whose release starts a run
  let cursor = {column: 0, row: 0, size: 25, visible: true};
  let recording = null;  // {name, text}: opened, not yet taken by the game

  function held() {
    return document.visibilityState === 'hidden' || tooSmall;
  }

  function wake(waiters) {
    for (const resolve of waiters) resolve();
  }

  function showNotice() {
    if (document.visibilityState === 'hidden') {
      noticeElement.textContent = 'NUV holds while this page is hidden.';
    } else if (tooSmall) {
      noticeElement.textContent =
          'This window is too small to show NUV\'s 80 \u00d7 25 screen legibly: make it larger, or zoom out, to go on.';
    }
    const holding = held();
    noticeElement.hidden = !holding;
    if (holding) {
      wasHeld = true;
      return;
    }
    // The player is back: the game's hold layer waits behind its notice
    // for a key before anything moves (after a run has ended there is no game).
    if (wasHeld && status !== 'ended') queueKey({down: false, code: '', key: '', modifiers: 0, resumed: true});
    wasHeld = false;
    releaseHolds();
  }

  function releaseHolds() {
    const waiters = holdWaiters;
    holdWaiters = [];
    wake(waiters);
  }

  // The height a line below the screen takes, its margins included.
  function outerHeight(element) {
    if (element.hidden) return 0;
    const style = getComputedStyle(element);
    return element.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
  }

  function fit() {
    screenElement.style.transform = 'none';
    const width = screenElement.offsetWidth;
    const height = screenElement.offsetHeight;
    const room = document.documentElement.clientHeight - outerHeight(noteElement) - outerHeight(messagesElement) -
        outerHeight(openElement);
    const scale = Math.min(document.documentElement.clientWidth / width, room / height);
    tooSmall = !(BASE_FONT_PX * scale >= MIN_LEGIBLE_FONT_PX);
    const shown = Math.max(scale, 0.01);
    screenElement.style.transform = `scale(${shown})`;
    stageElement.style.width = `${width * shown}px`;
    stageElement.style.height = `${height * shown}px`;
    showNotice();
  }

  // Placing the cursor reads the layout; done once a frame, not at every write.
  let cursorPlacement = 0;
  function scheduleCursor() {
    cursorElement.hidden = !cursor.visible;
    if (cursor.visible && !cursorPlacement) {
      cursorPlacement = requestAnimationFrame(() => {
        cursorPlacement = 0;
        placeCursor();
      });
    }
  }

  function placeCursor() {
    const cell = cells[cursor.row * COLUMNS + cursor.column];
    const size = Math.min(Math.max(cursor.size, 1), 100) / 100;
    cursorElement.hidden = !cursor.visible;
    cursorElement.style.left = `${cell.offsetLeft}px`;
    cursorElement.style.width = `${cell.offsetWidth}px`;
    cursorElement.style.top = `${cell.offsetTop + cell.offsetHeight * (1 - size)}px`;
    cursorElement.style.height = `${cell.offsetHeight * size}px`;
  }

  // Keys whose browser default would scroll the page while the game is steered.
  const SCROLLING_KEYS =
      new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'PageUp', 'PageDown', 'Home', 'End']);

  function keepsDefault(event) {
    // Shortcuts with Ctrl, Alt or the system key are the browser's.
    return event.ctrlKey || event.altKey || event.metaKey || !SCROLLING_KEYS.has(event.key);
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
  }

  function startAudio() {
    // Browsers let a page sound only after the user has pressed a key or clicked.
    if (!audio && typeof AudioContext === 'function') audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  function keyName(event) {
    return event.code || event.key;
  }

  function keyEvent(event, down) {
    return {down, code: event.code || '', key: event.key || '', modifiers: modifiers(event)};
  }

  function queueKey(key) {
    queue.push(key);
    const waiters = inputWaiters;
    inputWaiters = [];
    wake(waiters);
  }

  function onKeyDown(event) {
    startAudio();
    if (!keepsDefault(event)) event.preventDefault();
    if (event.repeat || event.isComposing) return;
    if (status === 'ended') {
      newRunKeys.add(keyName(event));
      return;
    }
    // Keys typed while the notice hides the game are typed blind: dropped, all
    // but ESC, which ends the program there as it does in play.
    if (held()) {
      if (event.key === 'Escape') {
        escapedBehindNotice = true;
        releaseHolds();
        const waiters = inputWaiters;
        inputWaiters = [];
        wake(waiters);
      }
      return;
    }
    const press = keyEvent(event, true);
    keysDown.set(keyName(event), press);
    queueKey(press);
  }

  function onKeyUp(event) {
    if (!keepsDefault(event)) event.preventDefault();
    const name = keyName(event);
    if (status === 'ended') {
      if (newRunKeys.delete(name) && newRunWaiter) {
        const resolve = newRunWaiter;
        newRunWaiter = null;
        resolve();
      }
      return;
    }
    // A release counts only for a key pressed in the page: the release of the
    // key that loaded the page, or of one pressed before a tab switch, is not a key.
    if (!keysDown.delete(name)) return;
    if (held()) return;
    queueKey(keyEvent(event, false));
  }

  // Keys held while the page loses the keyboard never send their release here,
  // and the game, which counts a key at its release, would wait for it: they
  // are released when the keyboard goes.
  function releaseHeldKeys() {
    for (const press of keysDown.values()) queueKey({...press, down: false});
    keysDown.clear();
    newRunKeys.clear();
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  window.addEventListener('pointerdown', startAudio);
  window.addEventListener('blur', releaseHeldKeys);
  window.addEventListener('resize', () => {
    fit();
    placeCursor();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') releaseHeldKeys();
    showNotice();
  });

  // A recording opened on the page ends what runs: every wait of the game ends.
  function openRecording(name, text) {
    recording = {name, text};
    const waiters = inputWaiters;
    inputWaiters = [];
    wake(waiters);
    if (newRunWaiter) {
      const resolve = newRunWaiter;
      newRunWaiter = null;
      resolve();
    }
  }

  async function openFile(file) {
    if (!file) return;
    try {
      openRecording(file.name, await file.text());
    } catch (error) {
      say(`${file.name}: cannot be read (${error.message}).`);
    }
  }

  pickerElement.addEventListener('change', () => {
    openFile(pickerElement.files[0]);
    pickerElement.value = '';
    // Keys go to the game again, not to the picker (SPACE would open it).
    pickerElement.blur();
  });
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    openFile(event.dataTransfer && event.dataTransfer.files[0]);
  });

  function attributeClass(attribute) {
    return `f${attribute & 15} b${(attribute >> 4) & 15}`;
  }

  function say(text) {
    const line = document.createElement('p');
    line.textContent = text;
    messagesElement.appendChild(line);
    messagesElement.hidden = false;
    fit();
  }

  globalThis.nuvPage = {
    drawCells(changes) {
      for (let i = 0; i < changes.length; i += 3) {
        const index = changes[i];
        const glyph = String.fromCodePoint(changes[i + 1]);
        const attribute = changes[i + 2];
        if (glyphs[index] !== glyph) cells[index].textContent = glyph;
        if (attributes[index] !== attribute) cells[index].className = attributeClass(attribute);
        glyphs[index] = glyph;
        attributes[index] = attribute;
      }
    },
    showCursor(column, row, size, visible) {
      cursor = {column, row, size, visible};
      scheduleCursor();
    },
    showTitle(title) {
      document.title = title.trim() === '' ? 'NUV' : title;
    },
    held,
    queuedEvents() {
      return queue.length;
    },
    flushEvents() {
      queue.length = 0;
    },
    takeEvent() {
      return queue.shift();
    },
    async waitForInput() {
      status = 'waiting';
      while (queue.length === 0 && !recording && !escapedBehindNotice) {
        await new Promise((resolve) => inputWaiters.push(resolve));
      }
      await this.holdWhileHidden();
      status = 'running';
    },
    async holdWhileHidden() {
      while (held() && !escapedBehindNotice) await new Promise((resolve) => holdWaiters.push(resolve));
    },
    takeEscapeBehindNotice() {
      const escaped = escapedBehindNotice;
      escapedBehindNotice = false;
      return escaped;
    },
    async sleep(milliseconds) {
      await new Promise((resolve) => setTimeout(resolve, milliseconds));
      await this.holdWhileHidden();
    },
    // Sleeps as sleep does, but ends as soon as an event is queued; then
    // resolves to the milliseconds still left, otherwise to 0.
    async sleepUntilInput(milliseconds) {
      const start = performance.now();
      let woken = queue.length > 0 || recording !== null;
      if (!woken) {
        await new Promise((resolve) => {
          const wakeUp = () => {
            clearTimeout(timer);
            woken = true;
            resolve();
          };
          const timer = setTimeout(() => {
            inputWaiters = inputWaiters.filter((waiter) => waiter !== wakeUp);
            resolve();
          }, milliseconds);
          inputWaiters.push(wakeUp);
        });
      }
      const left = woken ? Math.max(0, Math.ceil(milliseconds - (performance.now() - start))) : 0;
      await this.holdWhileHidden();
      return left;
    },
    startTone(hertz, milliseconds) {
      if (!audio) return;
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = hertz;
      gain.gain.value = TONE_GAIN;
      oscillator.connect(gain).connect(audio.destination);
      const start = audio.currentTime;
      oscillator.start(start);
      oscillator.stop(start + milliseconds / 1000);
    },
    async waitForNewRun(afterReplay) {
      status = 'ended';
      escapedBehindNotice = false;
      newRunKeys.clear();
      noteElement.textContent = afterReplay ? 'The recording has ended. Press any key to play.' :
                                              'NUV has ended. Press any key to play again.';
      noteElement.hidden = false;
      fit();
      if (!recording) {
        await new Promise((resolve) => {
          newRunWaiter = resolve;
        });
      }
      noteElement.hidden = true;
      queue.length = 0;
      keysDown.clear();
      status = 'running';
      fit();
    },
    say,
    // Only a recording of the page's own site: a page must not be made to
    // show, under its name, whatever another site serves.
    async fetchRecording(address) {
      let url;
      try {
        url = new URL(address, location.href);
      } catch (error) {
        say(`?replay=${address}: not an address; no recording shown.`);
        return;
      }
      if (url.origin !== location.origin) {
        say(`?replay=${address}: only a recording of this site is shown; no recording shown.`);
        return;
      }
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        openRecording(address, await response.text());
      } catch (error) {
        say(`?replay=${address}: cannot be fetched (${error.message}); no recording shown.`);
      }
    },
    recordingArrived() {
      return recording !== null;
    },
    recordingPart(part) {
      return part === 0 ? recording.name : recording.text;
    },
    dropRecording() {
      recording = null;
    },
  };

  // The hook for tools and tests: what the page shows, as the headless
  // runner's report gives it, and whether the game runs, waits or has ended.
  window.nuv = {
    screen() {
      const rows = [];
      for (let row = 0; row < ROWS; ++row) rows.push(glyphs.slice(row * COLUMNS, (row + 1) * COLUMNS).join(''));
      return rows;
    },
    attrs() {
      const rows = [];
      for (let row = 0; row < ROWS; ++row) {
        rows.push(attributes.slice(row * COLUMNS, (row + 1) * COLUMNS)
                      .map((attribute) => attribute.toString(16).padStart(2, '0'))
                      .join(''));
      }
      return rows;
    },
    status() {
      return status;
    },
  };

  // Emscripten's module settings: a failure of the program is said on the page.
  globalThis.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => say(`NUV stopped: ${what}`),
  };

  // A fault of the program's own, should one happen, is said on the page too.
  window.addEventListener('error', (event) => say(`NUV stopped: ${event.message}`));

  fit();
})();
