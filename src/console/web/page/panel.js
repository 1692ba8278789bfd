// The score tables where the window leaves no room for them beside the
// screen: a "Scores" button below it (and the key S) opens them over the
// screen, and the game holds meanwhile. While they are open, a key or a tap
// outside them closes them and does nothing else. The last game's rank is
// told in words below the screen wherever the tables are not beside it.
parts.panel = (() => {
  const side = document.getElementById('nuv-scores');
  const button = document.getElementById('nuv-show');
  const told = document.getElementById('nuv-told');
  let beside = true;
  let open = false;
  let eaten = false;  // the events of a tap that closed the tables

  function show(value) {
    open = value;
    side.hidden = !beside && !open;
    parts.unseen.update();
  }
  button.onclick = () => {
    button.blur();
    show(true);
  };
  document.getElementById('nuv-hide').onclick = () => show(false);

  const eat = (event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  addEventListener('keydown', (event) => {
    if (side.contains(event.target) || event.target.tagName === 'INPUT') return;
    if (open) {
      eat(event);
      show(false);
    } else if (!beside && event.key.toLowerCase() === 's' && !(event.ctrlKey || event.altKey || event.metaKey)) {
      eat(event);
      show(true);
    }
  }, true);
  addEventListener('pointerdown', (event) => {
    eaten = open && !side.contains(event.target);
    if (eaten) {
      eat(event);
      show(false);
    }
  }, true);
  for (const type of ['pointerup', 'touchstart', 'touchend', 'mousedown', 'mouseup', 'click']) {
    addEventListener(type, (event) => {
      if (!eaten) return;
      eat(event);
      eaten = type !== 'click';
    }, {capture: true, passive: false});
  }

  return {
    // Whether the tables cover the screen, which holds the game.
    covers: () => open,
    // Called by the layout with whether the tables fit beside the screen.
    place(room) {
      beside = room;
      side.classList.toggle('nuv-over', !room);
      button.hidden = told.hidden = room;
      open = open && !room;
      side.hidden = !room && !open;
    },
    // The rank in words, as the tables say it.
    tell: (words) => (told.textContent = words),
  };
})();
