// Pictures of the web build as a phone for docs/screenshots/: the menu, play, the win window.
//   node tests/web/screenshots.mjs [FOLDER]   (after scripts/web.sh; FOLDER defaults to docs/screenshots)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(here, '../../build/web');
const out = path.resolve(process.argv[2] || path.join(here, '../../docs/screenshots'));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const file = path.join(site, path.normalize(new URL(req.url, 'http://x').pathname));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await puppeteer.launch({
  executablePath: process.env.KEELHART_CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});

async function shoot(query, name, act) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(base + query);
  const frames = (n) => page.waitForFunction((k) => (window.keelhartFrames || 0) >= k, { timeout: 60000, polling: 50 }, n);
  await act(page, frames);
  await page.screenshot({ path: path.join(out, name) });
  console.log(path.join(out, name));
  await context.close();
}

await shoot('?seed=1', 'web-menu.png', async (page, frames) => frames(30));
await shoot('?dt=0.02&seed=1', 'web-play.png', async (page, frames) => {
  await frames(30);
  await page.touchscreen.tap(195, 422);
  await frames(60);
  await page.touchscreen.touchStart(195, 620);
  await page.touchscreen.touchMove(215, 560);
  await frames(150);
});
await shoot('?scene=window-over-level&dt=0.02&seed=1', 'web-win-window.png', async (page, frames) => frames(150));
await browser.close();
server.close();
