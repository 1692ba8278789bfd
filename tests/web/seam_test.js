// No seams between cells at any scale: in screenshots at three window sizes
// (one of them at 1.5 device pixels to the CSS pixel), every pixel along the
// field's border lines is the line's colour, and every pixel of a run of grey
// cells is grey, across the cells' boundaries.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {decodePng, openGame, useBrowserAndServer, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

const kSizes = [
  {width: 1280, height: 800, deviceScaleFactor: 1},
  {width: 1111, height: 697, deviceScaleFactor: 1},
  {width: 901, height: 563, deviceScaleFactor: 1.5},
];
const kColours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];

// The longest run of cells, along a row or down a column, that `fits`.
function longestRun(screen, attrs, fits, across) {
  let best = {length: 0};
  const [outer, inner] = across ? [25, 80] : [80, 25];
  for (let a = 0; a < outer; ++a) {
    let start = 0;
    for (let b = 0; b <= inner; ++b) {
      const [row, column] = across ? [a, b] : [b, a];
      const ok = b < inner && fits([...screen[row]][column], attrs[row].substr(2 * column, 2));
      if (ok) continue;
      if (b - start > best.length) best = {line: a, from: start, to: b, length: b - start};
      start = b + 1;
    }
  }
  return best;
}

// The screenshot's pixels and where the cells stand in them.
async function shot(page) {
  const picture = decodePng(Buffer.from(await page.screenshot({type: 'png'})));
  const box = await page.$eval('#nuv-canvas', (canvas) => {
    const rect = canvas.getBoundingClientRect();
    return {left: rect.left, top: rect.top, width: rect.width, height: rect.height, ratio: devicePixelRatio};
  });
  const cell = {
    x: (column) => Math.round((box.left + (column * box.width) / 80) * box.ratio),
    y: (row) => Math.round((box.top + (row * box.height) / 25) * box.ratio),
  };
  return {picture, cell};
}

// Every pixel of a line of pixels, from..to, is `colour`: the pixels that differ, at most a few.
function offPixels(pixelAt, from, to, colour) {
  const off = [];
  for (let i = from; i < to; ++i) {
    if (pixelAt(i) !== colour) off.push(`${i}: ${pixelAt(i)}`);
  }
  return off.slice(0, 5);
}

test('lines and grey cells show no seams between cells at three scales', async () => {
  const {page} = await openGame(site);
  for (const viewport of kSizes) {
    const label = `${viewport.width}x${viewport.height}@${viewport.deviceScaleFactor}`;
    await page.setViewport(viewport);
    await page.reload({waitUntil: 'load'});
    await waitForText(page, 'Difficulty level');
    await waitForStatus(page, 'waiting');

    // The intro's title bar: blanks on grey, each pixel of them grey.
    let {screen, attrs} = await page.evaluate(() => ({screen: window.nuv.screen(), attrs: window.nuv.attrs()}));
    const grey = longestRun(screen, attrs, (glyph, attr) => glyph === ' ' && attr[0] === '7', true);
    assert.ok(grey.length >= 2, `${label}: a run of grey blanks on the intro`);
    let {picture, cell} = await shot(page);
    for (let y = cell.y(grey.line) + 1; y < cell.y(grey.line + 1) - 1; ++y) {
      assert.deepEqual(offPixels((x) => picture.at(x, y), cell.x(grey.from) + 1, cell.x(grey.to) - 1, kColours[7]), [],
                       `${label}: grey row ${y}`);
    }

    // The fresh field's border: its longest line across and down.
    await page.keyboard.press('3');
    await waitForText(page, 'Speed 3');
    await waitForStatus(page, 'waiting');
    ({screen, attrs} = await page.evaluate(() => ({screen: window.nuv.screen(), attrs: window.nuv.attrs()})));
    ({picture, cell} = await shot(page));
    for (const [glyph, across] of [['\u2500', true], ['\u2502', false]]) {
      const run = longestRun(screen, attrs, (g) => g === glyph, across);
      assert.ok(run.length >= 10, `${label}: a border line of ${glyph}`);
      const [row, column] = across ? [run.line, run.from] : [run.from, run.line];
      const colour = kColours[parseInt(attrs[row].substr(2 * column, 2), 16) & 15];
      // The line's own pixel row (or column) within its cells, found in the run's middle cell.
      const middle = Math.floor((run.from + run.to) / 2);
      const band = across ? [cell.y(run.line), cell.y(run.line + 1)] : [cell.x(run.line), cell.x(run.line + 1)];
      const midPixel = across ? cell.x(middle) + 1 : cell.y(middle) + 1;
      const pixelAt = (along, at) => (across ? picture.at(along, at) : picture.at(at, along));
      const lineAt = [...Array(band[1] - band[0]).keys()].map((i) => band[0] + i)
                         .find((at) => pixelAt(midPixel, at) === colour);
      assert.notEqual(lineAt, undefined, `${label}: the line of ${glyph} is drawn`);
      const [from, to] = across ? [cell.x(run.from + 1), cell.x(run.to - 1)] : [cell.y(run.from + 1), cell.y(run.to - 1)];
      assert.deepEqual(offPixels((along) => pixelAt(along, lineAt), from, to, colour), [], `${label}: along ${glyph}`);
    }
  }
  await page.close();
});
