// Shared set-up for the Deck Builder page tests: one headless Debian Chromium per test file,
// and a fresh temp folder per page holding a copy of the page and, when wanted, a hand-off.
import { chromium } from 'playwright-core';
import { mkdtemp, copyFile, writeFile, readFile, rm } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const PAGE_SOURCE = path.resolve(here, '../../resources/QuenmaraDeckBuilder.html');
export const PAGE_FILE = 'Quenmara Deck Builder.html';

/** The deepest nesting of arrays and objects the page (and the plug-in) reads, as the page states it. */
export const MAX_NESTING = Number(/\bvar MAX_NESTING = (\d+);/.exec(readFileSync(PAGE_SOURCE, 'utf8'))[1]);

export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// The same three parts the plug-in writes into "current-deck.js".
export function handoffScript(handoff) {
  return '/* Written by Quenmara when the Deck Builder is opened. Safe to delete. */\n' +
    'window.QUENMARA_CURRENT_DECK = ' + JSON.stringify(handoff) + ';\n';
}

export function userHandoff(deck, dir = '/home/someone/.config/Corvanthe/Quenmara') {
  const p = dir + '/QuenmaraIdeas.json';
  return { path: p, defaultPath: p, kind: 'user', pluginVersion: '0.4.0', deck };
}

/**
 * Opens the page from a temp folder. `handoff` (object or raw script text) becomes
 * "current-deck.js"; `ctx.load(handoff)` reloads the page with another one. By default the
 * File System Access pickers are removed before the page's script runs, as in browsers that
 * lack them; `initScript` replaces that with stubs of a test's own. Page errors and dialogs are recorded; confirm questions are answered with
 * `ctx.confirmAnswer` (true unless a test changes it).
 */
export async function openPage(browser, { handoff, initScript, viewport } = {}) {
  const dir = await mkdtemp(path.join(tmpdir(), 'quenmara-deckbuilder-'));
  await copyFile(PAGE_SOURCE, path.join(dir, PAGE_FILE));
  const context = await browser.newContext({ acceptDownloads: true, viewport: viewport || { width: 1280, height: 900 } });
  const page = await context.newPage();
  const ctx = { page, dir, errors: [], dialogs: [], confirmAnswer: true };
  page.on('pageerror', (e) => ctx.errors.push(e.message));
  page.on('dialog', (d) => {
    ctx.dialogs.push({ type: d.type(), message: d.message() });
    const yes = d.type() === 'beforeunload' || (d.type() === 'confirm' && ctx.confirmAnswer);
    (yes ? d.accept() : d.dismiss()).catch(() => {});
  });
  await page.addInitScript(initScript || (() => {
    delete window.showOpenFilePicker;
    delete window.showSaveFilePicker;
  }));
  // Loads the page afresh with another hand-off (undefined: none), reusing the browser tab.
  ctx.load = async (nextHandoff) => {
    const script = path.join(dir, 'current-deck.js');
    if (nextHandoff === undefined) await rm(script, { force: true });
    else await writeFile(script, typeof nextHandoff === 'string' ? nextHandoff : handoffScript(nextHandoff));
    ctx.errors.length = 0;
    ctx.dialogs.length = 0;
    await page.goto(pathToFileURL(path.join(dir, PAGE_FILE)).href);
  };
  await ctx.load(handoff);
  ctx.close = async () => {
    await context.close();
    await rm(dir, { recursive: true, force: true });
  };
  return ctx;
}

/** Texts of the card rows on show: [{ num, idLine, text }]. */
export function cardRows(page) {
  return page.$$eval('#cardList .card', (rows) => rows.map((r) => ({
    num: r.querySelector('.num').textContent,
    idLine: r.querySelector('.idline').textContent,
    text: r.querySelector('textarea').value,
  })));
}

export async function stats(page) {
  const ids = ['statCards', 'statAdded', 'statEdited', 'statRemoved'];
  const values = await Promise.all(ids.map((id) => page.textContent('#' + id)));
  return values.map(Number);
}

export const status = (page) => page.textContent('#status');

/** Clicks a save button and returns the downloaded file's name and exact bytes as text. */
export async function saveByDownload(page, selector = '#btnSave') {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const file = await download.path();
  return { name: download.suggestedFilename(), text: await readFile(file, 'utf8') };
}

/** Waits until `fn(arg)` is true in the page (the stats refresh after a pause in typing). */
export function until(page, fn, arg) {
  return page.waitForFunction(fn, arg, { timeout: 5000 });
}

/** The deck JSON the page would save, as shown in its preview. */
export async function previewDeck(page) {
  return JSON.parse(await page.textContent('#jsonPreview'));
}

/**
 * Starts counting the page's writes to its status box and returns a function that waits for
 * the first write after this call, whatever its text (it may be the same text again).
 */
export async function statusWritten(page) {
  const before = await page.evaluate(() => {
    if (window.__statusWrites === undefined) {
      window.__statusWrites = 0;
      new MutationObserver(() => { window.__statusWrites++; })
        .observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true, attributes: true });
    }
    return window.__statusWrites;
  });
  return () => page.waitForFunction((n) => window.__statusWrites > n, before, { timeout: 10000 });
}

/**
 * Lets the page finish what it has set going (promise callbacks after a picker, a clipboard or
 * a file read answered) before a test looks at what did not change.
 */
export function settled(page) {
  return page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

/**
 * Reads `content` as a chosen file through the page's hidden file input (no question asked)
 * and waits until the page has reported the result in its status box.
 */
export async function openFile(page, name, content) {
  const reported = await statusWritten(page);
  const buffer = Buffer.isBuffer(content) ? content : Buffer.from(content);
  await page.setInputFiles('#fileInput', { name, mimeType: 'application/json', buffer });
  await reported();
}
