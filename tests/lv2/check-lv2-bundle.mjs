// Checks the built LV2 bundle the way hosts read it.
//
//   node tests/lv2/check-lv2-bundle.mjs <path to Quenmara.lv2> <plug-in URI>
//
// - Debian's lv2_validate may report only the errors explained in lv2-validate-allowed.txt
//   (next to this file), and every entry there must still be needed.
// - lilv (through lv2info) and a plain parse of the Turtle must show what a host's browser
//   and generic controls rely on: the delay class, a reachable maintainer, no blank preset,
//   a real description, the 22 parameter URIs that saved sessions refer to, and scale
//   points that sit at the values the parameters actually take.

import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [bundleDir, pluginUri] = process.argv.slice(2);
if (!bundleDir || !pluginUri) {
    console.error('usage: check-lv2-bundle.mjs <bundle folder> <plug-in URI>');
    process.exit(2);
}

const LV2 = 'http://lv2plug.in/ns/lv2core#';
const RDF = 'http://www.w3.org/1999/02/22-rdf-syntax-ns#';
const RDFS = 'http://www.w3.org/2000/01/rdf-schema#';
const DOAP = 'http://usefulinc.com/ns/doap#';
const FOAF = 'http://xmlns.com/foaf/0.1/';
const PATCH = 'http://lv2plug.in/ns/ext/patch#';
const PSET = 'http://lv2plug.in/ns/ext/presets#';

const parameterIds = [
    'delayEnabled', 'invoke', 'fate', 'chaos', 'mix', 'mode', 'sync', 'link', 'divisionL', 'divisionR', 'timeL',
    'timeR', 'feedback', 'width', 'highPass', 'lowPass', 'pingPong', 'bbdAge', 'bbdDrive', 'bbdNoise', 'bbdMod', 'bbdTone',
];

const switchPoints = [[0, 'Off'], [1, 'On']];
const divisionPoints = ['1/32', '1/32 D', '1/16 T', '1/16', '1/16 D', '1/8 T', '1/8', '1/8 D', '1/4 T', '1/4', '1/4 D',
    '1/2 T', '1/2', '1/2 D', '1 BAR'].map((label, index) => [index, label]);
const expectedScalePoints = {
    delayEnabled: switchPoints,
    invoke: switchPoints,
    mode: [[0, 'Digital'], [1, 'BBD']],
    sync: switchPoints,
    link: switchPoints,
    divisionL: divisionPoints,
    divisionR: divisionPoints,
    pingPong: switchPoints,
};

const failures = [];
const fail = (message) => failures.push(message);

const packageFor = { lv2_validate: 'lv2-dev and sordi', lv2info: 'lilv-utils', sordi: 'sordi' };

function run(program, args, options = {}) {
    const result = spawnSync(program, args, { encoding: 'utf8', timeout: 120000, maxBuffer: 64 << 20, ...options });
    if (result.error || result.status === 127)
        throw new Error(`could not run ${program} (Debian package ${packageFor[program]}): `
            + (result.error?.message ?? result.stderr.trim()));
    return result;
}

const ttlFiles = readdirSync(bundleDir).filter((name) => name.endsWith('.ttl')).sort();

// --- lv2_validate and the allow-list ---------------------------------------------------------

function readAllowList() {
    const file = path.join(path.dirname(fileURLToPath(import.meta.url)), 'lv2-validate-allowed.txt');
    return readFileSync(file, 'utf8').split('\n')
        .map((line, index) => ({ line: line.trim(), number: index + 1 }))
        .filter(({ line }) => line && !line.startsWith('#'))
        .map(({ line, number }) => {
            const fields = line.split(' | ').map((field) => field.trim());
            if (fields.length !== 5 || !fields[4])
                throw new Error(`lv2-validate-allowed.txt line ${number}: expected five fields ending in a reason`);
            return { patterns: fields.slice(0, 4), reason: fields[4], number, used: 0 };
        });
}

const fieldMatches = (pattern, value) =>
    pattern.endsWith('*') ? value.startsWith(pattern.slice(0, -1)) : value === pattern;

function checkValidator() {
    const result = run('lv2_validate', ttlFiles, { cwd: bundleDir });
    const errors = [];
    let current = null;
    for (const line of result.stderr.split('\n')) {
        if (line.startsWith('error: ')) {
            current = { message: line.slice('error: '.length).trim(), terms: [] };
            errors.push(current);
        } else if (current && /^\s+\S/.test(line)) {
            current.terms.push(line.trim());
        } else if (line.trim()) { // some messages put an empty line before their terms
            current = null;
        }
    }
    const summary = /Found (\d+) errors? among (\d+) files/.exec(result.stdout + result.stderr);
    if (!summary || Number(summary[1]) !== errors.length || ![0, 1].includes(result.status)) {
        fail(`could not read lv2_validate's answer (exit ${result.status}):\n${result.stdout}${result.stderr}`);
        return;
    }

    const allowed = readAllowList();
    for (const error of errors) {
        const fields = [error.message, ...error.terms];
        const entry = allowed.find(({ patterns }) => patterns.every((pattern, i) => fieldMatches(pattern, fields[i] ?? '')));
        if (entry)
            entry.used += 1;
        else
            fail(`lv2_validate: ${fields.join('\n    ')}`);
    }
    for (const entry of allowed)
        if (entry.used === 0)
            fail(`lv2-validate-allowed.txt line ${entry.number} matches no error any more; remove it`);
    console.log(`lv2_validate: ${errors.length} errors, `
        + `${allowed.reduce((sum, entry) => sum + entry.used, 0)} of them explained in the allow-list`);
}

// --- The Turtle, read as triples ------------------------------------------------------------

function unescapeLiteral(text) {
    return text.replace(/\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)/g, (_, code) => {
        if (code.length > 1)
            return String.fromCodePoint(parseInt(code.slice(1), 16));
        return { t: '\t', n: '\n', r: '\r', b: '\b', f: '\f' }[code] ?? code;
    });
}

// sordi turns each file into N-Triples, one triple a line; blank nodes are named per file.
function readTriples() {
    const triples = [];
    for (const name of ttlFiles) {
        const file = path.join(bundleDir, name);
        const result = run('sordi', ['-i', 'turtle', '-o', 'ntriples', file, pathToFileURL(file).href]);
        if (result.status !== 0)
            throw new Error(`sordi could not parse ${name}:\n${result.stderr}`);
        for (const line of result.stdout.split('\n')) {
            let rest = line.trim();
            if (!rest || rest.startsWith('#'))
                continue;
            const terms = [];
            while (terms.length < 3) {
                let match;
                if ((match = /^<([^>]*)>/.exec(rest)))
                    terms.push({ iri: match[1] });
                else if ((match = /^_:(\S+)/.exec(rest)))
                    terms.push({ blank: `${name}#${match[1]}` });
                else if ((match = /^"((?:[^"\\]|\\.)*)"(?:@[A-Za-z0-9-]+|\^\^<[^>]*>)?/.exec(rest)))
                    terms.push({ literal: unescapeLiteral(match[1]) });
                else
                    throw new Error(`cannot read sordi's output for ${name}: ${line}`);
                rest = rest.slice(match[0].length).trimStart();
            }
            if (rest !== '.')
                throw new Error(`cannot read sordi's output for ${name}: ${line}`);
            triples.push(terms);
        }
    }
    return triples;
}

const key = (term) => term.iri !== undefined ? `<${term.iri}>` : term.blank !== undefined ? `_:${term.blank}` : `"${term.literal}"`;

function graph(triples) {
    const objects = (subject, predicate) => triples
        .filter(([s, p]) => key(s) === key(subject) && p.iri === predicate)
        .map(([, , o]) => o);
    const subjects = (predicate, object) => triples
        .filter(([, p, o]) => p.iri === predicate && key(o) === key(object))
        .map(([s]) => s);
    const one = (subject, predicate) => {
        const found = objects(subject, predicate);
        if (found.length !== 1)
            fail(`${key(subject)} has ${found.length} <${predicate}>, expected one`);
        return found[0] ?? {};
    };
    return { objects, subjects, one };
}

function checkDescription() {
    const { objects, subjects, one } = graph(readTriples());
    const plugin = { iri: pluginUri };

    const types = objects(plugin, `${RDF}type`).map((term) => term.iri);
    for (const type of [`${LV2}Plugin`, `${LV2}DelayPlugin`])
        if (!types.includes(type))
            fail(`the plug-in is not declared a <${type}> (declared: ${types.join(', ')})`);

    const name = one(plugin, `${DOAP}name`).literal;
    const description = one(plugin, `${DOAP}description`).literal ?? '';
    if (description === name || !/^[A-Z][^.!?]*\.$/.test(description))
        fail(`the description should be one sentence of its own, not "${description}"`);

    const maintainer = one(plugin, `${DOAP}maintainer`);
    const mbox = one(maintainer, `${FOAF}mbox`).iri ?? '';
    if (!/^mailto:[^@\s]+@corvanthe\.audio$/.test(mbox))
        fail(`the maintainer's e-mail should be a mailto: address at corvanthe.audio, not <${mbox}>`);
    const homepage = one(maintainer, `${FOAF}homepage`).iri ?? '';
    if (homepage !== 'https://corvanthe.audio')
        fail(`the maintainer's homepage should be https://corvanthe.audio, not <${homepage}>`);

    for (const preset of subjects(`${RDF}type`, { iri: `${PSET}Preset` })) {
        const labels = objects(preset, `${RDFS}label`).map((term) => term.literal ?? '');
        if (!labels.some((label) => label.trim()))
            fail(`preset ${key(preset)} has no name: hosts list it as a blank entry`);
    }

    // Saved sessions address parameters by these URIs.
    const expectedParameters = parameterIds.map((id) => `${pluginUri}:${id}`).sort();
    for (const access of ['writable', 'readable']) {
        const declared = objects(plugin, `${PATCH}${access}`).map((term) => term.iri).sort();
        if (declared.join(' ') !== expectedParameters.join(' '))
            fail(`patch:${access} parameters changed:\n    ${declared.join('\n    ')}`);
    }

    const enumerated = subjects(`${LV2}portProperty`, { iri: `${LV2}enumeration` })
        .map((term) => term.iri.slice(pluginUri.length + 1)).sort();
    if (enumerated.join(' ') !== Object.keys(expectedScalePoints).sort().join(' '))
        fail(`enumerated parameters: ${enumerated.join(', ')}`);

    for (const [id, expected] of Object.entries(expectedScalePoints)) {
        const parameter = { iri: `${pluginUri}:${id}` };
        const points = objects(parameter, `${LV2}scalePoint`)
            .map((point) => [Number(one(point, `${RDF}value`).literal), one(point, `${RDFS}label`).literal])
            .sort((a, b) => a[0] - b[0]);
        if (JSON.stringify(points) !== JSON.stringify(expected))
            fail(`${id}: scale points ${JSON.stringify(points)}, expected ${JSON.stringify(expected)}`);

        // A host shows the default through the scale points: it must be one of them.
        const minimum = Number(one(parameter, `${LV2}minimum`).literal);
        const maximum = Number(one(parameter, `${LV2}maximum`).literal);
        const defaultValue = Number(one(parameter, `${LV2}default`).literal);
        if (!points.some(([value]) => value === defaultValue))
            fail(`${id}: its default ${defaultValue} is none of its scale points`);
        if (points.some(([value]) => value < minimum || value > maximum))
            fail(`${id}: scale points outside its range ${minimum}..${maximum}`);
    }
}

// --- What lilv, and so most Linux hosts, make of it -------------------------------------------

function checkHostView() {
    // lilv takes the class names from the LV2 core bundle in /usr/lib/lv2; nothing else is searched.
    const env = { ...process.env, LV2_PATH: `${path.dirname(path.resolve(bundleDir))}:/usr/lib/lv2` };
    const result = run('lv2info', [pluginUri], { env });
    const field = (label) => new RegExp(`^\\s*${label}:\\s*(.*)$`, 'm').exec(result.stdout)?.[1].trim();
    const expected = {
        Name: 'Quenmara',
        Class: 'Delay Plugin',
        Author: 'Corvanthe Audio',
        'Author Homepage': 'https://corvanthe.audio',
    };
    if (result.status !== 0)
        fail(`lv2info ${pluginUri} failed:\n${result.stderr}`);
    for (const [label, value] of Object.entries(expected))
        if (field(label) !== value)
            fail(`lv2info ${label}: "${field(label)}", expected "${value}"`);
    if (!/^mailto:\S+@corvanthe\.audio$/.test(field('Author Email') ?? ''))
        fail(`lv2info Author Email: "${field('Author Email')}", expected a mailto: address`);
}

try {
    checkValidator();
    checkDescription();
    checkHostView();
} catch (error) {
    fail(error.message);
}

if (failures.length) {
    console.error(`${bundleDir}:\n- ${failures.join('\n- ')}`);
    process.exit(1);
}
console.log('LV2 description: class, maintainer, presets, parameters and scale points as hosts need them');
