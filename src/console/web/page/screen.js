// The console's 80 x 25 cells as the page draws them, its cursor and the
// page's title, as the web console sends them.
//
// The cells are painted on a canvas the size of the stage in device pixels,
// each cell from one whole pixel to the next, so that neighbours meet with no
// seam at any scale; the line glyphs and the shades are painted as bars and
// flat tints reaching the cell's edges, never left to a font's outlines.
parts.screen = (() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const PALETTE = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa',
                   '#555', '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];
  const FONT = '"DejaVu Sans Mono", "Liberation Mono", Consolas, Menlo, monospace';

  // The arms of the line glyphs, up, right, down, left: 1 a single line, 2 a
  // double one. From U+2550 on, the double and mixed glyphs in order.
  const SINGLE_ARMS = {0x2500: '0101', 0x2502: '1010', 0x250c: '0110', 0x2510: '0011', 0x2514: '1100',
                       0x2518: '1001', 0x251c: '1110', 0x2524: '1011', 0x252c: '0111', 0x2534: '1101',
                       0x253c: '1111'};
  const DOUBLE_ARMS = ('0202 2020 0210 0120 0220 0012 0021 0022 1200 2100 2200 1002 2001 2002 1210 2120 ' +
                       '2220 1012 2021 2022 0212 0121 0222 1202 2101 2202 1212 2121 2222').split(' ');
  // The blocks as the part of the cell they fill (left, top, right, bottom),
  // and the shades as how much of the foreground they mix into the background.
  const BLOCKS = {0x2588: [0, 0, 1, 1], 0x2580: [0, 0, 1, 0.5], 0x2584: [0, 0.5, 1, 1], 0x258c: [0, 0, 0.5, 1],
                  0x2590: [0.5, 0, 1, 1]};
  const SHADES = {0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75};

  const stageElement = document.getElementById('nuv-stage');
  const screenElement = document.getElementById('nuv-screen');
  const canvas = document.createElement('canvas');
  canvas.id = 'nuv-canvas';
  canvas.setAttribute('aria-hidden', 'true');
  stageElement.appendChild(canvas);
  const context = canvas.getContext('2d', {alpha: false});

  // The cells as drawn: the glyph and attribute of each, in reading order.
  const glyphs = new Array(COLUMNS * ROWS).fill(' ');
  const attributes = new Array(COLUMNS * ROWS).fill(7);
  let cursor = {column: 0, row: 0, size: 25, visible: true};

  // Where each column and row starts, in the canvas's pixels: whole numbers,
  // one past the end last, so that a cell ends where the next begins.
  let columnEdges = [0];
  let rowEdges = [0];
  let lineWidth = 1;

  function edges(count, pixels) {
    return Array.from({length: count + 1}, (_, i) => Math.round((i * pixels) / count));
  }

  function mix(foreground, background, share) {
    const channel = (colour, i) => parseInt(colour[i + 1], 16) * 17;
    const rgb = [0, 1, 2].map((i) => Math.round(channel(foreground, i) * share + channel(background, i) * (1 - share)));
    return `rgb(${rgb.join(',')})`;
  }

  // A line arm reaches from the cell's edge to its middle line; a double
  // one as two bars, reaching past the middle so that they meet the bars
  // across.
  function paintLines(arms, left, top, right, bottom) {
    const t = lineWidth;
    const x = left + Math.floor((right - left - t) / 2);
    const y = top + Math.floor((bottom - top - t) / 2);
    const gap = 2 * t;
    [...arms].forEach((weight, arm) => {
      const reach = weight === '2' ? gap : 0;
      const offsets = weight === '1' ? [0] : weight === '2' ? [-gap, gap] : [];
      for (const offset of offsets) {
        if (arm === 0) context.fillRect(x + offset, top, t, y + reach + t - top);
        if (arm === 1) context.fillRect(x - reach, y + offset, right - x + reach, t);
        if (arm === 2) context.fillRect(x + offset, y - reach, t, bottom - y + reach);
        if (arm === 3) context.fillRect(left, y + offset, x + reach + t - left, t);
      }
    });
  }

  function paintCell(index) {
    const column = index % COLUMNS;
    const row = Math.floor(index / COLUMNS);
    const left = columnEdges[column];
    const top = rowEdges[row];
    const right = columnEdges[column + 1];
    const bottom = rowEdges[row + 1];
    const attribute = attributes[index];
    const foreground = PALETTE[attribute & 15];
    const background = PALETTE[(attribute >> 4) & 15];
    const code = glyphs[index].codePointAt(0);
    context.fillStyle = code in SHADES ? mix(foreground, background, SHADES[code]) : background;
    context.fillRect(left, top, right - left, bottom - top);
    context.fillStyle = foreground;
    const arms = SINGLE_ARMS[code] || DOUBLE_ARMS[code - 0x2550];
    if (arms) {
      paintLines(arms, left, top, right, bottom);
    } else if (code in BLOCKS) {
      const [x0, y0, x1, y1] = BLOCKS[code].map((share, i) => Math.round(i % 2 ? top + share * (bottom - top) :
                                                                                left + share * (right - left)));
      context.fillRect(x0, y0, x1 - x0, y1 - y0);
    } else if (code !== 0x20 && !(code in SHADES)) {
      context.save();
      context.beginPath();
      context.rect(left, top, right - left, bottom - top);
      context.clip();
      context.fillText(glyphs[index], (left + right) / 2, (top + bottom) / 2);
      context.restore();
    }
    if (cursor.visible && column === cursor.column && row === cursor.row) {
      const size = Math.min(Math.max(cursor.size, 1), 100) / 100;
      const height = Math.max(1, Math.round((bottom - top) * size));
      context.fillStyle = PALETTE[7];
      context.fillRect(left, bottom - height, right - left, height);
    }
  }

  // The canvas takes the stage's size in device pixels, and every cell is
  // painted again.
  function resize(width, height) {
    if (width === canvas.width && height === canvas.height) return;
    canvas.width = width;
    canvas.height = height;
    columnEdges = edges(COLUMNS, width);
    rowEdges = edges(ROWS, height);
    const cellHeight = height / ROWS;
    lineWidth = Math.max(1, Math.round(cellHeight / 14));
    context.font = `${Math.min(cellHeight * 0.86, (width / COLUMNS) / 0.61)}px ${FONT}`;
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    for (let i = 0; i < COLUMNS * ROWS; ++i) paintCell(i);
  }

  // The canvas covers the stage from the whole device pixel nearest its
  // corner to the one nearest the opposite corner, so that its pixels are the
  // screen's own and none is spread over two.
  function fitToStage() {
    const box = stageElement.getBoundingClientRect();
    const ratio = devicePixelRatio;
    const [left, top, right, bottom] = [box.left, box.top, box.right, box.bottom].map((edge) => Math.round(edge * ratio));
    const width = Math.max(1, right - left);
    const height = Math.max(1, bottom - top);
    canvas.style.left = `${left / ratio - box.left}px`;
    canvas.style.top = `${top / ratio - box.top}px`;
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    resize(width, height);
  }

  // The stage is sized and placed by the layout; the canvas follows it.
  new ResizeObserver(fitToStage).observe(stageElement);
  fitToStage();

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
        glyphs[index] = String.fromCodePoint(changes[i + 1]);
        attributes[index] = changes[i + 2];
        paintCell(index);
      }
    },
    showCursor(column, row, size, visible) {
      const was = cursor.row * COLUMNS + cursor.column;
      cursor = {column, row, size, visible};
      paintCell(was);
      paintCell(row * COLUMNS + column);
    },
    // The layout moved the stage: the canvas follows at once.
    placeCursor: fitToStage,
    showTitle(title) {
      document.title = title.trim() === '' ? 'NUV' : title;
    },
    // What the screen shows, as the headless runner's report gives it.
    text: () => rowsOf(glyphs, (glyph) => glyph),
    attributes: () => rowsOf(attributes, (attribute) => attribute.toString(16).padStart(2, '0')),
    // The canvas's pixel edges of the columns and rows, for tests that look at it.
    cellEdges: () => ({columns: columnEdges.slice(), rows: rowEdges.slice()}),
  };
})();
