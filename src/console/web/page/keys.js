// The keyboard: each key's press and release queued for the game, keys
// typed behind the hold notice dropped, and after a run the key whose release
// starts the next one.
parts.keys = (() => {
  const numbers = parts.bridgeNumbers;
  const keysDown = new Map();  // keys pressed in the page and not yet released, with their presses
  const newRunKeys = new Set();  // keys pressed after the end, whose release starts a run

  // Keys whose browser default would scroll the page while the game is steered.
  const SCROLLING_KEYS =
      new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'PageUp', 'PageDown', 'Home', 'End']);

  function keepsDefault(event) {
    // Shortcuts with Ctrl, Alt or the system key are the browser's.
    return event.ctrlKey || event.altKey || event.metaKey || !SCROLLING_KEYS.has(event.key);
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
    if (!keepsDefault(event)) event.preventDefault();
    if (event.repeat || event.isComposing) return;
    if (parts.run.status() === 'ended') {
      newRunKeys.add(keyName(event));
      return;
    }
    // Keys typed while the notice hides the game are typed blind: dropped, all
    // but ESC, which ends the program there as it does in play.
    if (parts.hold.held()) {
      if (event.key === 'Escape') parts.hold.escapeBehindNotice();
      return;
    }
    const press = keyEvent(event, true);
    keysDown.set(keyName(event), press);
    parts.events.queueKey(press);
  }

  function onKeyUp(event) {
    if (!keepsDefault(event)) event.preventDefault();
    const name = keyName(event);
    if (parts.run.status() === 'ended') {
      if (newRunKeys.delete(name)) parts.run.startNewRun();
      return;
    }
    // A release counts only for a key pressed in the page: the release of the
    // key that loaded the page, or of one pressed before a tab switch, is not a key.
    if (!keysDown.delete(name)) return;
    if (parts.hold.held()) return;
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
    // A run ends: no key pressed before it counts after it.
    forgetPresses() {
      keysDown.clear();
    },
    forgetNewRunKeys() {
      newRunKeys.clear();
    },
  };
})();
