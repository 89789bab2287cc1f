#!/usr/bin/env node
// Builds resources/QuenmaraFactoryIdeas.json from the batch files
// tools/factory-cards/*.txt (one card per line; blank lines and lines starting
// with "#" are ignored).
//
//   node tools/build-factory-deck.mjs            sort every card, number from QM-000001
//   node tools/build-factory-deck.mjs --append   keep the ids of the cards already in the
//                                                deck and give new cards the next free ids
//   node tools/build-factory-deck.mjs --dry-run  report only, write nothing
//
// Ids are permanent once a deck has shipped: a full rebuild refuses to give an
// existing text a different id unless --renumber is also given.

import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  EXPECTED_DESCRIPTION,
  EXPECTED_FORMAT,
  EXPECTED_VERSION,
  MAX_LENGTH,
  MIN_LENGTH,
  compareCards,
  ideaId,
  normaliseCard,
  serialiseDeck,
} from './check-factory-deck.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const cardsDir = join(here, 'factory-cards');
const outPath = resolve(here, '..', 'resources', 'QuenmaraFactoryIdeas.json');

const args = new Set(process.argv.slice(2));
const append = args.has('--append');
const renumber = args.has('--renumber');
const dryRun = args.has('--dry-run');

const errors = [];

function readCards() {
  const cards = [];
  const byKey = new Map();
  const files = readdirSync(cardsDir).filter((f) => f.endsWith('.txt')).sort();
  for (const file of files) {
    const lines = readFileSync(join(cardsDir, file), 'utf8').split('\n');
    lines.forEach((raw, i) => {
      const text = raw.replace(/\s+/gu, ' ').trim();
      if (text === '' || text.startsWith('#')) return;
      const where = `${file}:${i + 1}`;
      const length = [...text].length;
      if (length < MIN_LENGTH || length > MAX_LENGTH)
        errors.push(`${where}: ${length} characters (allowed ${MIN_LENGTH} to ${MAX_LENGTH}): ${text}`);
      const key = normaliseCard(text);
      if (byKey.has(key)) errors.push(`${where}: same card as ${byKey.get(key).where}: ${text}`);
      else byKey.set(key, { where, text });
      cards.push({ text, where });
    });
  }
  return cards;
}

function readExisting() {
  if (!existsSync(outPath)) return [];
  const root = JSON.parse(readFileSync(outPath, 'utf8'));
  return Array.isArray(root.ideas) ? root.ideas : [];
}

const cards = readCards();
const existing = readExisting();
let ideas;

if (append) {
  const present = new Set(existing.map((idea) => normaliseCard(idea.text)));
  const wanted = new Set(cards.map((c) => normaliseCard(c.text)));
  for (const idea of existing)
    if (!wanted.has(normaliseCard(idea.text)))
      errors.push(`${idea.id} is in the deck but in no batch file; ids are permanent, so restore its line: ${idea.text}`);
  const fresh = cards.filter((c) => !present.has(normaliseCard(c.text))).map((c) => c.text).sort(compareCards);
  let next = existing.reduce((max, idea) => Math.max(max, Number(String(idea.id).slice(3)) || 0), 0);
  ideas = [...existing.map(({ id, text }) => ({ id, text })), ...fresh.map((text) => ({ id: ideaId(++next), text }))];
} else {
  ideas = cards.map((c) => c.text).sort(compareCards).map((text, i) => ({ id: ideaId(i + 1), text }));
  if (!renumber) {
    const oldIdOf = new Map(existing.map((idea) => [normaliseCard(idea.text), idea.id]));
    const moved = ideas.filter((idea) => oldIdOf.has(normaliseCard(idea.text)) && oldIdOf.get(normaliseCard(idea.text)) !== idea.id);
    if (moved.length)
      errors.push(
        `${moved.length} existing card(s) would change id (first: ${oldIdOf.get(normaliseCard(moved[0].text))} -> ${moved[0].id}); ` +
          'use --append to add cards, or --renumber if the deck has never shipped.',
      );
  }
}

if (errors.length) {
  for (const e of errors) console.error(e);
  process.exit(1);
}

const root = { format: EXPECTED_FORMAT, version: EXPECTED_VERSION, description: EXPECTED_DESCRIPTION, ideas };
const out = serialiseDeck(root);
const total = ideas.reduce((sum, idea) => sum + [...idea.text].length, 0);
const summary = `${ideas.length} ideas, average length ${(total / ideas.length).toFixed(2)}, ${Buffer.byteLength(out)} bytes`;
if (dryRun) {
  console.log(`(dry run) ${summary}`);
} else {
  writeFileSync(outPath, out);
  console.log(`Wrote ${outPath}: ${summary}`);
}
