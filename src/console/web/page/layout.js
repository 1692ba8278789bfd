// The screen scaled to fit the window beside the lines below it and the touch
// controls, and whether the window is too small to show it legibly.
parts.layout = (() => {
  // Below this font size in CSS pixels the field's glyphs blur into each other.
  const MIN_LEGIBLE_FONT_PX = 8;
  const BASE_FONT_PX = 16;
  // Held upright, a phone plays only where a cell is at least this wide.
  const MIN_UPRIGHT_CELL_PX = 7;

  const stageElement = document.getElementById('nuv-stage');
  const sideElement = document.getElementById('nuv-scores');
  const screenElement = parts.screen.element;
  // The lines below the screen, which take their room from it.
  const linesBelow = ['nuv-replay', 'nuv-note', 'nuv-messages', 'nuv-open'].map((id) => document.getElementById(id));

  let tooSmall = false;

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
    const pads = parts.touch.room();
    const room = linesBelow.reduce((left, element) => left - outerHeight(element),
                                   document.documentElement.clientHeight - pads.height);
    const scale = Math.min((document.documentElement.clientWidth - pads.width) / width, room / height);
    tooSmall = !(BASE_FONT_PX * scale >= MIN_LEGIBLE_FONT_PX) ||
        (parts.touch.upright() && !(width * scale / 80 >= MIN_UPRIGHT_CELL_PX));
    const shown = Math.max(scale, 0.01);
    screenElement.style.transform = `scale(${shown})`;
    stageElement.style.width = `${width * shown}px`;
    stageElement.style.height = `${height * shown}px`;
    // The score table shows in the room beside the screen and its touch
    // controls, where there is enough; it never covers a control.
    // Where there is not, the panel's button opens it over the screen.
    sideElement.hidden = false;
    sideElement.classList.remove('nuv-over');
    const beside = document.documentElement.clientWidth - pads.width - width * shown >= sideElement.offsetWidth;
    document.body.style.paddingRight = beside ? `${sideElement.offsetWidth}px` : '';
    parts.panel.place(beside);
    parts.unseen.update();
  }

  window.addEventListener('resize', () => {
    fit();
    parts.screen.placeCursor();
  });

  return {fit, tooSmall: () => tooSmall};
})();
