// What the browser tests share: build/web served as a static host would, Debian's Chromium
// headless as a phone (390x844 CSS pixels at device scale 2, with touch), and waits on the page's
// frame counter and report.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = path.join(root, 'build/web');
export const shots = process.env.KEELHART_WEB_SCREENSHOTS; // a folder: pictures of the page as a phone
export const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// Serves build/web, the shipped .gz files for clients that take them, and under /files/ the
// test's own folder `files` (recordings).
function serve(files) {
  return new Promise((resolve) => {
    const s = http.createServer((req, res) => {
      let name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
      let dir = site;
      if (files && name.startsWith('files/')) [dir, name] = [files, name.slice('files/'.length)];
      const file = path.join(dir, path.normalize(name));
      if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) {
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

/// Starts the server and the browser; `close()` ends both. `files`: a folder served under /files/.
export async function startBrowser(files) {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no ${site}/index.html: run scripts/web.sh first`);
  const server = await serve(files);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'keelhart-web-profile-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.KEELHART_CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  return {
    browser,
    origin: `http://127.0.0.1:${server.address().port}`,
    base: `http://127.0.0.1:${server.address().port}/index.html`,
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function open(context, url, viewport = phone) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.logs = [];
  page.on('console', (m) => page.logs.push(m.text()));
  page.on('pageerror', (e) => page.logs.push('page error: ' + e.message));
  await page.goto(url);
  return page;
}

export async function frames(page, n, timeout = 60000) {
  try {
    await page.waitForFunction((k) => (window.keelhartFrames || 0) >= k, { timeout, polling: 50 }, n);
  } catch (e) {
    throw new Error(`not ${n} frames in ${timeout} ms; the page said:\n${page.logs.slice(-30).join('\n')}`);
  }
}

export async function report(page, timeout) {
  try {
    await page.waitForFunction(() => window.keelhartReport, { timeout, polling: 250 });
  } catch (e) {
    throw new Error(`no report in ${timeout} ms; the page said:\n${page.logs.slice(-30).join('\n')}`);
  }
  return page.evaluate(() => window.keelhartReport);
}

// Distinct colours in a sample of the page's pixels as the screen shows them.
export async function colours(page, name) {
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
