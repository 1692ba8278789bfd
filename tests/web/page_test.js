// The page loads cleanly and draws what the in-memory console holds, cell for
// cell: the intro screen and the fresh field equal nuv-headless's.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {headlessReport, openGame, screenAndAttrs, useBrowserAndServer, waitForStatus, waitForText} from './support.js';

const site = useBrowserAndServer();

test('the intro screen equals nuv-headless\'s, glyphs and attributes, with no error on the console', async () => {
  const {page, problems} = await openGame(site);
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  const shown = await screenAndAttrs(page);
  const expected = headlessReport('');
  assert.deepEqual(shown.screen, expected.screen);
  assert.deepEqual(shown.attrs, expected.attrs);
  // A document title collapses runs of blanks, as browsers show titles.
  assert.equal(await page.title(), expected.title.trim().replace(/\s+/g, ' '));
  assert.deepEqual(problems, []);
  await page.close();
});

// What the canvas shows of each cell: the colour of its top left pixel,
// which no glyph but a block reaches, and the colour at its bottom middle,
// where the cursor is drawn; as '#rrggbb'.
async function paintedCells(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('nuv-canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colourAt = (x, y) => {
      const i = 4 * (Math.floor(y) * canvas.width + Math.floor(x));
      return `#${[0, 1, 2].map((c) => pixels[i + c].toString(16).padStart(2, '0')).join('')}`;
    };
    const [width, height] = [canvas.width / 80, canvas.height / 25];
    return [...Array(25).keys()].map((row) => [...Array(80).keys()].map((column) => ({
      corner: colourAt(column * width + 0.5, row * height + 0.5),
      bottom: colourAt((column + 0.5) * width, (row + 1) * height - 1),
    })));
  });
}

const kColours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];

test('the cells painted on the page are the ones the hook reports, and the cursor where the prompt left it', async () => {
  const {page} = await openGame(site);
  await waitForText(page, 'Difficulty level');
  await waitForStatus(page, 'waiting');
  const painted = await paintedCells(page);
  const {screen, attrs} = await screenAndAttrs(page);
  const backgrounds = attrs.map((row) => row.match(/../g).map((hex) => kColours[parseInt(hex, 16) >> 4]));
  assert.deepEqual(painted.map((row) => row.map((cell) => cell.corner)), backgrounds);
  const promptRow = screen.findIndex((row) => row.includes('Difficulty level'));
  const promptEnd = screen[promptRow].trimEnd().length;
  const cursorColumns = painted[promptRow].map((cell, column) => (cell.bottom === kColours[7] ? column : -1))
                            .filter((column) => column >= promptEnd);
  assert.equal(cursorColumns.length, 1, `one cursor after the prompt, at ${cursorColumns}`);
  await page.close();
});

test('"3" shows the fresh field of nuv-headless', async () => {
  const {page, problems} = await openGame(site);
  await waitForStatus(page, 'waiting');
  await page.keyboard.press('3');
  await waitForText(page, 'Speed 3');
  await waitForStatus(page, 'waiting');
  const shown = await screenAndAttrs(page);
  const expected = headlessReport('100 3\n');
  assert.deepEqual(shown.screen, expected.screen);
  assert.deepEqual(shown.attrs, expected.attrs);
  // The cursor is hidden: no blank cell shows it.
  const painted = await paintedCells(page);
  const shownCursor = painted.flatMap((row, r) => row.filter((cell, c) => shown.screen[r][c] === ' ' &&
                                                                 shown.attrs[r].substr(2 * c, 2) === '07' &&
                                                                 cell.bottom !== kColours[0]));
  assert.deepEqual(shownCursor, []);
  assert.deepEqual(problems, []);
  await page.close();
});
