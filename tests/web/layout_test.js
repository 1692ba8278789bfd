// The screen is scaled to fit the window and stays whole and legible.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {openGame, useBrowserAndServer, waitForPage} from './support.js';

const site = useBrowserAndServer();

const kViewports = [
  {width: 1280, height: 800},
  {width: 1920, height: 1080},
  {width: 800, height: 600},
  {width: 520, height: 900},  // a tall phone-like window: the width decides
];

test('the screen fills the window without leaving it, at every window size', async () => {
  const {page} = await openGame(site);
  for (const viewport of kViewports) {
    await page.setViewport(viewport);
    await waitForPage(page, (v) => document.documentElement.clientWidth === v.width, viewport);
    // The window's new width shows at once, its resize event at the next frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    const box = await page.$eval('#nuv-screen', (element) => {
      const rect = element.getBoundingClientRect();
      return {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom};
    });
    const label = `${viewport.width}x${viewport.height}`;
    assert.ok(box.left >= 0 && box.top >= 0, label);
    assert.ok(box.right <= viewport.width + 0.5 && box.bottom <= viewport.height + 0.5, label);
    const filled = Math.max((box.right - box.left) / viewport.width, (box.bottom - box.top) / viewport.height);
    assert.ok(filled > 0.9, `${label}: fills ${filled}`);
    assert.equal(await page.$eval('#nuv-notice', (element) => element.hidden), true, label);
  }
  await page.close();
});
