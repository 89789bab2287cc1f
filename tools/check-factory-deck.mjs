#!/usr/bin/env node
// Verifies the factory deck compiled into the plug-in.
//
//   node tools/check-factory-deck.mjs [path]
//
// Without a path it checks resources/QuenmaraFactoryIdeas.json of this
// repository. Prints every problem and exits 1, or prints a one-line summary
// and exits 0. No npm dependencies (Node 20).

import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const EXPECTED_FORMAT = 'Quenmara Ideas';
export const EXPECTED_VERSION = 2;
export const EXPECTED_DESCRIPTION =
  'Factory deck of Quenmara ideas: ids are permanent; new entries get new ids instead of renumbering old cards.';
const EXPECTED_ROOT_KEYS = ['format', 'version', 'description', 'ideas'];
const EXPECTED_COUNT = 837;
// The embedded factory resource is exactly this size; any edit must keep it.
const EXPECTED_BYTES = 74258;
export const MIN_LENGTH = 8;
export const MAX_LENGTH = 232;
const FIXED_ROWS = [
  ['QM-000001', 'Abolish the obvious hierarchy.'],
  ['QM-000002', 'Accelerate the least important part.'],
  ['QM-000010', 'Avoid the centre.'],
];

export const ideaId = (n) => 'QM-' + String(n).padStart(6, '0');

// Case-insensitive ordinal order: compare the lower-cased texts code unit by
// code unit; only texts that differ in case alone fall back to plain order.
export function compareCards(a, b) {
  const la = a.toLowerCase();
  const lb = b.toLowerCase();
  if (la !== lb) return la < lb ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

// Two cards that differ only in case, width forms, spacing or punctuation
// count as the same card.
export function normaliseCard(text) {
  return text
    .normalize('NFKC')
    .toLowerCase()
    .replace(/[\p{P}\p{S}]+/gu, ' ')
    .replace(/\s+/gu, ' ')
    .trim();
}

export function serialiseDeck(root) {
  return JSON.stringify(root, null, 2) + '\n';
}

const codePointLength = (s) => [...s].length;

export function checkDeckBytes(bytes) {
  const problems = [];
  const problem = (msg) => problems.push(msg);

  if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf)
    problem('The file starts with a UTF-8 byte-order mark.');

  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    problem('The file is not valid UTF-8.');
    return { problems };
  }
  if (text.includes('\r')) problem('The file contains carriage returns; line ends must be "\\n".');

  let root;
  try {
    root = JSON.parse(text.replace(/^\uFEFF/, ''));
  } catch (e) {
    problem(`The file is not valid JSON: ${e.message}`);
    return { problems };
  }
  if (root === null || typeof root !== 'object' || Array.isArray(root)) {
    problem('The JSON root must be an object.');
    return { problems };
  }

  const keys = Object.keys(root);
  if (keys.join('\n') !== EXPECTED_ROOT_KEYS.join('\n'))
    problem(`Root keys are [${keys.join(', ')}]; expected exactly [${EXPECTED_ROOT_KEYS.join(', ')}] in that order.`);
  if (root.format !== EXPECTED_FORMAT)
    problem(`"format" is ${JSON.stringify(root.format)}; expected ${JSON.stringify(EXPECTED_FORMAT)}.`);
  if (root.version !== EXPECTED_VERSION)
    problem(`"version" is ${JSON.stringify(root.version)}; expected ${EXPECTED_VERSION}.`);
  if (root.description !== EXPECTED_DESCRIPTION)
    problem(`"description" is ${JSON.stringify(root.description)}; expected ${JSON.stringify(EXPECTED_DESCRIPTION)}.`);

  const ideas = root.ideas;
  if (!Array.isArray(ideas)) {
    problem('"ideas" must be an array.');
    return { problems };
  }
  if (ideas.length !== EXPECTED_COUNT) problem(`There are ${ideas.length} ideas; expected ${EXPECTED_COUNT}.`);

  const seen = new Map();
  let totalLength = 0;
  let previousText = null;
  ideas.forEach((idea, i) => {
    const where = `Idea ${i + 1}`;
    if (idea === null || typeof idea !== 'object' || Array.isArray(idea)) {
      problem(`${where} is not an object.`);
      previousText = null;
      return;
    }
    const ideaKeys = Object.keys(idea);
    if (ideaKeys.join('\n') !== 'id\ntext')
      problem(`${where} has keys [${ideaKeys.join(', ')}]; expected exactly [id, text].`);
    if (idea.id !== ideaId(i + 1))
      problem(`${where} has id ${JSON.stringify(idea.id)}; expected "${ideaId(i + 1)}".`);

    const text = idea.text;
    if (typeof text !== 'string') {
      problem(`${where} (${idea.id}) has a text that is not a string.`);
      previousText = null;
      return;
    }
    const label = `${where} (${idea.id}) ${JSON.stringify(text)}`;
    const length = codePointLength(text);
    totalLength += length;
    if (length < MIN_LENGTH || length > MAX_LENGTH)
      problem(`${label} is ${length} characters; expected ${MIN_LENGTH} to ${MAX_LENGTH}.`);
    if (text !== text.trim()) problem(`${label} has leading or trailing white space.`);
    if (/\s{2,}|[\t\n\r]/u.test(text)) problem(`${label} contains tabs, line breaks or repeated spaces.`);

    const key = normaliseCard(text);
    if (key === '') problem(`${label} has no words.`);
    else if (seen.has(key)) problem(`${label} duplicates idea ${seen.get(key)} once normalised.`);
    else seen.set(key, i + 1);

    if (previousText !== null && compareCards(previousText, text) >= 0)
      problem(`${label} is out of order: it must sort after ${JSON.stringify(previousText)}.`);
    previousText = text;
  });

  for (const [id, text] of FIXED_ROWS) {
    const index = Number(id.slice(3)) - 1;
    const actual = ideas[index]?.text;
    if (actual !== text) problem(`${id} is ${JSON.stringify(actual)}; expected ${JSON.stringify(text)}.`);
  }

  const canonical = Buffer.from(serialiseDeck(root), 'utf8');
  if (!canonical.equals(Buffer.from(bytes))) {
    const a = Buffer.from(bytes);
    let at = 0;
    while (at < a.length && at < canonical.length && a[at] === canonical[at]) at++;
    const line = a.subarray(0, at).toString('utf8').split('\n').length;
    problem(
      `The file is not laid out canonically (two-space indentation, "\\n" line ends, final newline, no BOM); first difference at byte ${at}, line ${line}.`,
    );
  }
  if (bytes.length !== EXPECTED_BYTES)
    problem(`The file is ${bytes.length} bytes; the factory resource must be ${EXPECTED_BYTES} bytes.`);

  const average = ideas.length ? totalLength / ideas.length : 0;
  return { problems, count: ideas.length, average, bytes: bytes.length };
}

function main() {
  const here = dirname(fileURLToPath(import.meta.url));
  const path = process.argv[2]
    ? resolve(process.argv[2])
    : resolve(here, '..', 'resources', 'QuenmaraFactoryIdeas.json');

  let bytes;
  try {
    bytes = readFileSync(path);
  } catch (e) {
    console.error(`Cannot read ${path}: ${e.message}`);
    process.exit(1);
  }

  const { problems, count, average, bytes: size } = checkDeckBytes(bytes);
  if (problems.length) {
    for (const p of problems) console.error(p);
    console.error(`${problems.length} problem(s) in ${path}`);
    process.exit(1);
  }
  console.log(`OK: ${count} ideas, average length ${average.toFixed(1)} characters, ${size} bytes (${path})`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
