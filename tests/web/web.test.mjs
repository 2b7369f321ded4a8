// The web build in Debian's Chromium, headless, as a phone: 390x844 CSS pixels at device scale 2,
// with touch. Run with `node --test` after scripts/web.sh has built build/web/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, open as openPage, frames, report, colours, phone } from './harness.mjs';

let env, browser;

before(async () => {
  env = await startBrowser();
  browser = env.browser;
});

after(async () => {
  await env?.close();
});

const open = (context, query = '') => openPage(context, env.base + query);

test('the main menu draws at the phone\'s size and pixel ratio', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  await frames(page, 20, 20000);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, webgl2: !!c.getContext('webgl2') };
  });
  assert.deepEqual(canvas, { width: 780, height: 1688, webgl2: true });
  const seen = await colours(page, 'web-menu.png');
  assert.ok(seen > 30, `a blank canvas: ${seen} colours`);
  // WebGL refuses what GL ES 3 allows (texture swizzles, program binaries) with these lines.
  assert.deepEqual(page.logs.filter((l) => l.startsWith('WebGL:')), []);
  // Turned to landscape and back, the drawing buffer follows the viewport.
  const size = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  for (const [w, h] of [[844, 390], [390, 844]]) {
    await page.setViewport({ ...phone, width: w, height: h });
    const n = await page.evaluate(() => window.keelhartFrames);
    await frames(page, n + 5);
    assert.deepEqual(await size(), [2 * w, 2 * h]);
  }
  const first = await page.evaluate(() => window.keelhartFirstFrameMs);
  console.log(`first frame ${first.toFixed(0)} ms after navigation`);
  await context.close();
});

test('the bot wins level 1 from the query string, and a reload keeps money and level', async () => {
  const context = browser.defaultBrowserContext();
  const page = await open(context, '?autoplay&levels=1&dt=0.02&seed=1');
  const r = await report(page, 240000);
  assert.equal(r.autoplay.length, 1);
  assert.equal(r.autoplay[0].result, 'win');
  assert.equal(r.level.index, 1);
  assert.ok(r.money.amount > 0, JSON.stringify(r.money));
  assert.ok(page.logs.some((l) => l.startsWith('KEELHART_REPORT {')), 'no KEELHART_REPORT line');
  await page.close();

  const again = await open(context, '?frames=5');
  const r2 = await report(again, 60000);
  assert.equal(r2.firstLaunch, false);
  assert.equal(r2.level.index, r.level.index);
  assert.equal(r2.money.amount, r.money.amount);
  await again.close();
});

test('a stored save that fails to load is kept aside and the game starts fresh', async () => {
  const context = await browser.createBrowserContext();
  const first = await open(context, '?frames=5');
  await report(first, 60000);
  await first.evaluate(async () => {
    Module.FS.writeFile('/keelhart/SaveWorld.dat', 'not a save');
    await new Promise((done) => Module.keelhartSync(done));
  });
  await first.close();

  const page = await open(context, '?frames=5');
  const r = await report(page, 60000);
  assert.equal(r.firstLaunch, true);
  assert.ok(page.logs.some((l) => l.includes('could not be loaded')), page.logs.join('\n'));
  const kept = await page.evaluate(() =>
    Module.FS.readdir('/keelhart')
      .filter((n) => n.startsWith('SaveWorld.dat.broken-'))
      .map((n) => Module.FS.readFile('/keelhart/' + n, { encoding: 'utf8' })));
  assert.deepEqual(kept, ['not a save']);
  await context.close();
});

// A tap on the menu starts level 1; a held drag of `dx` CSS pixels steers the tug. Returns the report.
async function tapAndDrag(dx, name) {
  const context = await browser.createBrowserContext();
  // Frames, not wall time, bound the run: each wait below is for the game to reach a frame.
  const page = await open(context, '?frames=600&dt=0.02&seed=1');
  await frames(page, 30);
  await page.touchscreen.tap(195, 422);
  await frames(page, 60);
  const [x, y] = [195, 620];
  await page.touchscreen.touchStart(x, y);
  for (let i = 1; i <= 10; ++i) {
    await page.touchscreen.touchMove(x + (dx * i) / 10, y);
    await frames(page, 60 + 2 * i);
  }
  await frames(page, 200);
  await page.touchscreen.touchEnd();
  if (name) await colours(page, name);
  const r = await report(page, 120000);
  await context.close();
  return r;
}

test('a tap starts level 1 and touch drags steer the tug', async () => {
  const right = await tapAndDrag(120, 'web-play.png');
  assert.equal(right.level.state, 'playing');
  const left = await tapAndDrag(-120);
  assert.equal(left.level.state, 'playing');
  const [xr, xl] = [right.boats.tug.position[0], left.boats.tug.position[0]];
  assert.ok(xr > xl + 1, `the tug went to x ${xr} when steered right and ${xl} when steered left`);
});

test('a hidden page pauses the game at once, and the game saves', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context, '?dt=0.02&seed=1');
  await frames(page, 30);
  await page.touchscreen.tap(195, 422);
  await frames(page, 60);
  const saved = () => page.evaluate(() => Module.FS.stat('/keelhart/SaveWorld.dat').mtime.getTime()).catch(() => 0);
  const before = await saved();
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const after = await saved();
  assert.ok(after > before, `the save was not written on hiding (${before} then ${after})`);
  await context.close();
});

test('a tab closed while the data folder is being written to IndexedDB keeps the previous save whole', async () => {
  const context = await browser.createBrowserContext();
  const first = await open(context, '?frames=5');
  const saved = await report(first, 60000);
  await first.close();

  const page = await open(context, '?dt=0.02');
  await frames(page, 10);
  // The next write to IndexedDB is held open, as a slow disk would hold it, and a broken save is
  // what it carries; the tab is closed while it is under way.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      if (!window.keelhartWriteHeld) {
        window.keelhartWriteHeld = true;
        const store = this;
        (function spin() { store.count().onsuccess = spin; })();
      }
      return request;
    };
    Module.FS.writeFile('/keelhart/SaveWorld.dat', 'half a save');
    Module.keelhartSync();
  });
  await page.waitForFunction(() => window.keelhartWriteHeld, { timeout: 10000 });
  await page.close();

  const again = await open(context, '?frames=5');
  const r = await report(again, 60000);
  assert.equal(r.firstLaunch, false, again.logs.join('\n'));
  assert.ok(!again.logs.some((l) => l.includes('could not be loaded')), again.logs.join('\n'));
  assert.equal(r.level.index, saved.level.index);
  assert.equal(r.money.amount, saved.money.amount);
  await context.close();
});
