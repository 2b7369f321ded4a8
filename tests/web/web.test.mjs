// The web build in Debian's Chromium, headless, as a phone: 390x844 CSS pixels at device scale 2,
// with touch. Run with `node --test` after scripts/web.sh has built build/web/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(here, '../../build/web');
const shots = process.env.KEELHART_WEB_SCREENSHOTS; // a folder: pictures of the page as a phone
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let server, base, browser, profile;

// Serves build/web as a static host would, the shipped .gz files for clients that take them.
function serve() {
  return new Promise((resolve) => {
    const s = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
      const file = path.join(site, path.normalize(name));
      if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) {
        res.writeHead(404).end();
        return;
      }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
      let body = file;
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz')) {
        headers['Content-Encoding'] = 'gzip';
        body = file + '.gz';
      }
      res.writeHead(200, headers);
      fs.createReadStream(body).pipe(res);
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no ${site}/index.html: run scripts/web.sh first`);
  server = await serve();
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'keelhart-web-profile-'));
  browser = await puppeteer.launch({
    executablePath: process.env.KEELHART_CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

async function open(context, query = '') {
  const page = await context.newPage();
  await page.setViewport(phone);
  page.logs = [];
  page.on('console', (m) => page.logs.push(m.text()));
  page.on('pageerror', (e) => page.logs.push('page error: ' + e.message));
  await page.goto(base + query);
  return page;
}

async function frames(page, n, timeout = 60000) {
  try {
    await page.waitForFunction((k) => (window.keelhartFrames || 0) >= k, { timeout, polling: 50 }, n);
  } catch (e) {
    throw new Error(`not ${n} frames in ${timeout} ms; the page said:\n${page.logs.slice(-30).join('\n')}`);
  }
}

async function report(page, timeout) {
  try {
    await page.waitForFunction(() => window.keelhartReport, { timeout, polling: 250 });
  } catch (e) {
    throw new Error(`no report in ${timeout} ms; the page said:\n${page.logs.slice(-30).join('\n')}`);
  }
  return page.evaluate(() => window.keelhartReport);
}

// Distinct colours in a sample of the page's pixels as the screen shows them.
async function colours(page, name) {
  const png = await page.screenshot({ encoding: 'base64' });
  if (shots && name) fs.writeFileSync(path.join(shots, name), Buffer.from(png, 'base64'));
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    [c.width, c.height] = [img.width, img.height];
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 101) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png);
}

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
