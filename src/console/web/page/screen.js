// The console's 80 x 25 cells as the page draws them, its cursor and the
// page's title, as the web console sends them.
parts.screen = (() => {
  const COLUMNS = 80;
  const ROWS = 25;

  const screenElement = document.getElementById('nuv-screen');
  const cursorElement = document.getElementById('nuv-cursor');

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

  let cursor = {column: 0, row: 0, size: 25, visible: true};

  function attributeClass(attribute) {
    return `f${attribute & 15} b${(attribute >> 4) & 15}`;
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

  // Rows of 80 characters, one for each screen row, from a per-cell array.
  function rowsOf(values, text) {
    const rows = [];
    for (let row = 0; row < ROWS; ++row) rows.push(values.slice(row * COLUMNS, (row + 1) * COLUMNS).map(text).join(''));
    return rows;
  }

  return {
    element: screenElement,
    // The changed cells, three numbers each: the cell's index, its glyph's
    // code point and its attribute.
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
    placeCursor,
    showTitle(title) {
      document.title = title.trim() === '' ? 'NUV' : title;
    },
    // What the screen shows, as the headless runner's report gives it.
    text: () => rowsOf(glyphs, (glyph) => glyph),
    attributes: () => rowsOf(attributes, (attribute) => attribute.toString(16).padStart(2, '0')),
  };
})();
