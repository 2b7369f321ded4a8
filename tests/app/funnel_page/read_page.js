// Opens a funnel page in headless Chromium and prints what a reader sees: the table's header and
// rows as text, and each bar of the chart with its level, rate and drawn height.
//   node read_page.js PAGE.html [SCREENSHOT.png]
'use strict';
const path = require('path');
const puppeteer = require('puppeteer-core');

(async () => {
  const [page, screenshot] = process.argv.slice(2);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--no-sandbox', '--disable-gpu'],
  });
  try {
    const tab = await browser.newPage();
    // The page must stand alone: any request beyond the file itself is a fault.
    const outside = [];
    tab.on('request', (r) => { if (!r.url().startsWith('file:')) outside.push(r.url()); });
    await tab.setViewport({ width: 1000, height: 800 });
    await tab.goto('file://' + path.resolve(page), { waitUntil: 'load' });
    const seen = await tab.evaluate(() => ({
      title: document.title,
      header: [...document.querySelectorAll('#funnel thead th')].map((c) => c.textContent),
      rows: [...document.querySelectorAll('#funnel tbody tr')].map((r) => [...r.cells].map((c) => c.textContent)),
      bars: [...document.querySelectorAll('#chart rect.bar')].map((b) => ({
        level: Number(b.dataset.level),
        rate: Number(b.dataset.rate),
        height: b.getBoundingClientRect().height,
      })),
      chartHeight: document.querySelector('#chart') ? document.querySelector('#chart').getBoundingClientRect().height : 0,
    }));
    seen.outsideRequests = outside;
    if (screenshot) await tab.screenshot({ path: screenshot, fullPage: true });
    process.stdout.write(JSON.stringify(seen) + '\n');
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n');
  process.exit(1);
});
