// The touch controls: real buttons named by their keys. A finger on one is
// its key pressed and released at once, a quick tap on a keyboard, so that a
// thumb resting on a button never holds the game. In a game the first tap on
// Esc pauses and asks again, so that no slip ends it. A tap on the field
// answers a screen that waits for any key; a swipe there steers. Shown at once
// where the pointer is coarse, else from the first touch.
parts.touch = (() => {
  // Each button's name (its accessible name), label, and the browser's code
  // for it and its key, where that is not the code too.
  const KEYS = {
    Up: ['\u2191', 'ArrowUp'], Down: ['\u2193', 'ArrowDown'], Left: ['\u2190', 'ArrowLeft'], Right: ['\u2192', 'ArrowRight'],
    Space: ['Space', 'Space', ' '], Pause: ['Pause', 'Pause'], Help: ['Help', 'F1'], Escape: ['Esc', 'Escape'],
    Enter: ['Enter', 'Enter'], Y: ['Y', 'KeyY', 'y'], N: ['N', 'KeyN', 'n'], '-': ['\u2212', 'NumpadSubtract', '-'],
    '+': ['+', 'NumpadAdd', '+'],
  };
  for (const digit of '12345') KEYS[digit] = [digit, `Digit${digit}`, digit];
  const GAP_PX = 10;  // between the field and each pad, as the style sheet sets it
  const SWIPE_PX = 30;

  const play = document.getElementById('nuv-play');
  const stage = document.getElementById('nuv-stage');
  const askElement = document.getElementById('nuv-ask');
  let shown = false;
  let promptKeys = '';
  // After a first tap on Esc in a game: 1 when that tap paused the game, 2
  // when a box already held it; 0 when nothing is asked.
  let endAsked = 0;

  function pad(id, names) {
    const element = document.createElement('div');
    element.id = id;
    element.className = 'nuv-pad';
    names.forEach((name) => addButton(element, name));
    play.appendChild(element);
    for (const type of ['pointerdown', 'click', 'touchstart', 'contextmenu']) {
      element.addEventListener(type, onPadEvent, {passive: false});
    }
    return element;
  }

  function addButton(element, name) {
    const button = document.createElement('button');
    button.type = 'button';
    button.tabIndex = -1;
    button.textContent = KEYS[name][0];
    button.setAttribute('aria-label', name);
    button.dataset.key = name;
    if (name === 'Up' || name === 'Down') button.className = 'nuv-wide';
    element.appendChild(button);
  }

  function tap(name) {
    const [, code, key = code] = KEYS[name];
    parts.keys.press(code, key);
    parts.keys.release(code, key);
  }

  function ask(asked) {
    endAsked = asked;
    askElement.hidden = !asked;
  }

  // A button's tap, or a tap on the field as `name`.
  function press(name) {
    const {held, game, prompt} = parts.reader.look();
    // Gone on or ended meanwhile by the keyboard: nothing is asked any more.
    if (!held) ask(0);
    if (endAsked) {
      // The second tap: Esc ends the game, any other goes on as before the first.
      tap(name === 'Escape' ? name : endAsked === 1 ? 'Pause' : name);
      ask(0);
    } else if (name === 'Escape' && game && !prompt && parts.notices.replay() !== 1 && parts.run.status() !== 'ended') {
      if (!held) tap('Pause');
      ask(held ? 2 : 1);
    } else {
      tap(name);
    }
  }

  function onPadEvent(event) {
    const button = event.target.closest && event.target.closest('button');
    if (event.type === 'pointerdown' && button) {
      event.preventDefault();
      press(button.dataset.key);
    } else if (event.type === 'click') {
      // A button pressed by a screen reader or a switch: no pointer came down.
      if (button && event.detail === 0) press(button.dataset.key);
    } else if (event.type !== 'pointerdown') {
      // No text selection, menu or double-tap zoom from a held finger.
      event.preventDefault();
    }
  }

  pad('nuv-move', ['Up', 'Left', 'Right', 'Down']);
  const keysPad = pad('nuv-keys', ['Space', 'Pause', 'Help', 'Escape']);

  function show() {
    if (shown) return;
    shown = true;
    document.body.classList.add('nuv-touch');
    document.getElementById('nuv-how').textContent = 'While it plays its buttons pause it, change its pace and end it.';
    if (parts.run) parts.layout.fit();
  }
  if (matchMedia('(pointer: coarse)').matches) show();
  window.addEventListener('touchstart', show, {capture: true, passive: true});

  let swipeFrom = null;
  stage.addEventListener('touchstart', (event) => {
    const touch = event.changedTouches[0];
    swipeFrom = {x: touch.clientX, y: touch.clientY};
  }, {passive: true});
  stage.addEventListener('touchend', (event) => {
    const touch = event.changedTouches[0];
    if (!swipeFrom) return;
    const dx = touch.clientX - swipeFrom.x;
    const dy = touch.clientY - swipeFrom.y;
    swipeFrom = null;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PX) {
      // A tap: the key for a screen that waits for any key (never a prompt's
      // answer), or the answer to Esc's question.
      const {held} = parts.reader.look();
      if (endAsked || parts.run.status() === 'ended' || parts.notices.replay() > 1 || (held && !/press p/.test(held))) {
        press('Space');
      }
      return;
    }
    press(Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? 'Right' : 'Left') : (dy > 0 ? 'Down' : 'Up'));
  });

  return {
    shown: () => shown,
    upright: () => shown && document.documentElement.clientHeight > document.documentElement.clientWidth,
    // The room the pads take beside the field, or below it when held upright.
    room() {
      const upright = parts.touch.upright();
      document.body.classList.toggle('nuv-upright', upright);
      if (!shown) return {width: 0, height: 0};
      const pads = [...play.querySelectorAll('.nuv-pad')];
      if (upright) return {width: 0, height: Math.max(...pads.map((p) => p.offsetHeight)) + GAP_PX};
      return {width: pads.reduce((sum, p) => sum + p.offsetWidth + GAP_PX, 0), height: 0};
    },
    // The keys the prompt on the screen takes, each a button beside the others.
    showPromptKeys(names) {
      if (names.join() === promptKeys) return;
      promptKeys = names.join();
      keysPad.querySelectorAll('.nuv-prompt').forEach((button) => button.remove());
      for (const name of names) {
        addButton(keysPad, name);
        keysPad.lastChild.classList.add('nuv-prompt');
      }
      if (shown) parts.layout.fit();
    },
  };
})();
