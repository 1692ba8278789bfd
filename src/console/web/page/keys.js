// The keyboard: each key's press and release queued for the game, keys
// typed behind the notice of a page unseen dropped, and after a run the key whose release
// starts the next one.
parts.keys = (() => {
  const numbers = parts.bridgeNumbers;
  const keysDown = new Map();  // keys pressed in the page and not yet released, with their presses
  const newRunKeys = new Set();  // keys pressed after the end, whose release starts a run
  // Whether the last key came from the touch controls, for the words the game
  // shows; before any, whether the pointer is a finger.
  let byTouch = matchMedia('(pointer: coarse)').matches;

  // Keys whose browser default would scroll the page, always held back; and
  // the browser's own keys (reload, full screen, its tools), never.
  const SCROLLING_KEYS =
      new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'PageUp', 'PageDown', 'Home', 'End']);
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);

  // While a run holds the keyboard every other key is the game's, F1 and Tab,
  // ENTER and SPACE among them: none moves the focus or presses a button.
  function keepsDefault(event) {
    // Shortcuts with Ctrl, Alt or the system key are the browser's.
    if (event.ctrlKey || event.altKey || event.metaKey || BROWSER_KEYS.has(event.key)) return true;
    return parts.run.status() === 'ended' && !SCROLLING_KEYS.has(event.key);
  }

  // After a run, a key typed on one of the page's own buttons is the button's.
  function forTheButton(event) {
    return parts.run.status() === 'ended' && event.target instanceof HTMLButtonElement;
  }

  function modifiers(event) {
    return (event.shiftKey ? numbers.shift : 0) | (event.ctrlKey ? numbers.ctrl : 0) |
        (event.altKey ? numbers.alt : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? numbers.altGraph : 0);
  }

  function keyName(event) {
    return event.code || event.key;
  }

  function keyEvent(event, down) {
    return {down, code: event.code || '', key: event.key || '', modifiers: modifiers(event)};
  }

  function onKeyDown(event) {
    byTouch = false;
    if (forTheButton(event)) return;
    if (!keepsDefault(event)) event.preventDefault();
    press(event);
  }

  function onKeyUp(event) {
    if (forTheButton(event)) return;
    if (!keepsDefault(event)) event.preventDefault();
    release(event);
  }

  // A key's press and release, from the keyboard or from a touch control.
  function press(event) {
    if (event.repeat || event.isComposing) return;
    if (parts.run.status() === 'ended') {
      newRunKeys.add(keyName(event));
      return;
    }
    // Keys typed while the notice hides the game are typed blind: dropped, all
    // but ESC, which ends the program there as it does in play.
    if (parts.unseen.unseen()) {
      if (event.key === 'Escape') parts.unseen.escapeBehindNotice();
      return;
    }
    const press = keyEvent(event, true);
    keysDown.set(keyName(event), press);
    parts.events.queueKey(press);
  }

  function release(event) {
    const name = keyName(event);
    if (parts.run.status() === 'ended') {
      if (newRunKeys.delete(name)) parts.run.startNewRun();
      return;
    }
    // A release counts only for a key pressed in the page: the release of the
    // key that loaded the page, or of one pressed before a tab switch, is not a key.
    if (!keysDown.delete(name)) return;
    if (parts.unseen.unseen()) return;
    parts.events.queueKey(keyEvent(event, false));
  }

  // Keys held while the page loses the keyboard never send their release here,
  // and the game, which counts a key at its release, would wait for it: they
  // are released when the keyboard goes.
  function releaseHeldKeys() {
    for (const press of keysDown.values()) parts.events.queueKey({...press, down: false});
    keysDown.clear();
    newRunKeys.clear();
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  window.addEventListener('blur', releaseHeldKeys);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') releaseHeldKeys();
  });

  return {
    // A key of the touch controls, by the browser's names for it.
    press(code, key) {
      byTouch = true;
      press({code, key});
    },
    byTouch: () => byTouch,
    release: (code, key) => release({code, key}),
    // A run ends: no key pressed before it counts after it.
    forgetPresses() {
      keysDown.clear();
    },
    forgetNewRunKeys() {
      newRunKeys.clear();
    },
    // The key that ended a replay goes on to the next run: at its release
    // while it is held; says whether it is up already.
    carryOver() {
      for (const name of keysDown.keys()) newRunKeys.add(name);
      return keysDown.size === 0;
    },
  };
})();
