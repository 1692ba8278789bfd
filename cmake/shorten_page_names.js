// Gives every name that the page's joined script declares (its constants,
// variables, functions and parameters, all inside one closure) a short name,
// the most used in a scope the shortest, and writes the script back otherwise
// unchanged; Emscripten's JavaScript printer then drops the blanks. A short
// name is never a global the script uses nor one of a scope around, so that
// no reference can come to mean another binding. Properties, and the names the
// script does not declare (the browser's and the other scripts' globals), keep
// their names.
//
//   node shorten_page_names.js [--inner] <in.js> <out.js>    (acorn on NODE_PATH)
//
// With --inner (for Emscripten's script, whose names at the top are the
// globals that the page and the WebAssembly's imports use) the names declared
// at the top keep theirs, and only those inside its functions are shortened.
'use strict';
const fs = require('fs');
const acorn = require('acorn');

const innerOnly = process.argv[2] === '--inner';
const [input, output] = process.argv.slice(innerOnly ? 3 : 2);
const source = fs.readFileSync(input, 'utf8');
const program = acorn.parse(source, {ecmaVersion: 2022, sourceType: 'script'});

const kReserved = new Set(('break case catch class const continue debugger default delete do else enum export ' +
  'extends false finally for function if import in instanceof new null return super switch this throw true try ' +
  'typeof var void while with yield let static implements interface package private protected public await ' +
  'async of get set undefined NaN Infinity arguments eval').split(' '));

function isNode(value) { return value !== null && typeof value === 'object' && typeof value.type === 'string'; }
function children(node) {
  const found = [];
  for (const key of Object.keys(node)) {
    const value = node[key];
    if (Array.isArray(value)) {
      for (const item of value) if (isNode(item)) found.push([key, item]);
    } else if (isNode(value)) {
      found.push([key, value]);
    }
  }
  return found;
}
// Where an Identifier names a property, a label or a key, never a binding.
function namesNoBinding(parent, key) {
  if (!parent) return false;
  if (parent.type === 'MemberExpression') return key === 'property' && !parent.computed;
  if (parent.type === 'Property' || parent.type === 'MethodDefinition' || parent.type === 'PropertyDefinition') {
    return key === 'key' && !parent.computed;
  }
  return parent.type === 'LabeledStatement' || parent.type === 'BreakStatement' || parent.type === 'ContinueStatement' ||
         parent.type === 'MetaProperty';
}
const kFunctions = new Set(['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression']);
const kBlocks = new Set(['Program', 'BlockStatement', 'ForStatement', 'ForInStatement', 'ForOfStatement',
  'SwitchStatement', 'CatchClause', 'StaticBlock']);

class Scope {
  constructor(parent) {
    this.parent = parent;
    this.names = new Map();
    this.children = [];
    if (parent) parent.children.push(this);
  }
  declare(name) {
    if (!this.names.has(name)) this.names.set(name, {name, uses: 0, shortName: null});
  }
  find(name) {
    for (let scope = this; scope; scope = scope.parent) if (scope.names.has(name)) return scope.names.get(name);
    return null;
  }
}
const scopes = new Map();
function patternNames(pattern, into) {
  if (!pattern) return;
  if (pattern.type === 'Identifier') into.push(pattern.name);
  else if (pattern.type === 'ObjectPattern') for (const p of pattern.properties) patternNames(p.type === 'RestElement' ? p.argument : p.value, into);
  else if (pattern.type === 'ArrayPattern') for (const e of pattern.elements) patternNames(e, into);
  else if (pattern.type === 'RestElement') patternNames(pattern.argument, into);
  else if (pattern.type === 'AssignmentPattern') patternNames(pattern.left, into);
  else throw new Error(`a pattern this script does not expect: ${pattern.type}`);
}
function nearestVarScope(scope) {
  while (!scope.isFunction && scope.parent) scope = scope.parent;
  return scope;
}

// First the declarations, scope by scope, as hoisting makes them visible in all of it.
function declare(node, scope) {
  if (node.type === 'VariableDeclaration') {
    const names = [];
    for (const d of node.declarations) patternNames(d.id, names);
    const target = node.kind === 'var' ? nearestVarScope(scope) : scope;
    for (const name of names) target.declare(name);
  }
  if (node.type === 'ClassDeclaration' && node.id) scope.declare(node.id.name);
  // A function declared in a block belongs to the block in strict code, and
  // in sloppy code to the function around too: that scope is the safe one.
  if (node.type === 'FunctionDeclaration') (innerOnly ? nearestVarScope(scope) : scope).declare(node.id.name);
  let inner = scope;
  if (kFunctions.has(node.type)) {
    inner = new Scope(scope);
    inner.isFunction = true;
    if (node.type === 'FunctionExpression' && node.id) inner.declare(node.id.name);
    const names = [];
    for (const param of node.params) patternNames(param, names);
    for (const name of names) inner.declare(name);
    scopes.set(node, inner);
  } else if (kBlocks.has(node.type)) {
    inner = new Scope(scope);
    inner.isFunction = node.type === 'Program';
    if (node.type === 'CatchClause' && node.param) {
      const names = [];
      patternNames(node.param, names);
      for (const name of names) inner.declare(name);
    }
    scopes.set(node, inner);
  }
  for (const [, child] of children(node)) declare(child, inner);
}
declare(program, null);

// Then every reference, to the binding it means; the names no declaration
// covers are globals, which no short name may take.
const references = [];
const globals = new Set();
function resolve(node, scope, parent, key) {
  const inner = scopes.get(node) || scope;
  if (node.type === 'Identifier' && node.name === 'eval') {
    throw new Error(`${input}: eval sees names that shortening would change`);
  }
  if (node.type === 'WithStatement') throw new Error(`${input}: a with statement hides which name is meant`);
  if (node.type === 'Identifier' && !namesNoBinding(parent, key)) {
    // A function's own name and its parameters are seen from inside it.
    const where = parent && kFunctions.has(parent.type) && key !== 'body' ? scopes.get(parent) : scope;
    const binding = where.find(node.name);
    if (binding) {
      binding.uses += 1;
      references.push({node, binding, shorthand: parent.type === 'Property' && parent.shorthand});
    } else {
      globals.add(node.name);
    }
  }
  for (const [childKey, child] of children(node)) {
    // In a function, the parameters and the name belong to the function's own scope.
    resolve(child, kFunctions.has(node.type) ? scopes.get(node) : inner, node, childKey);
  }
}
resolve(program, scopes.get(program), null, null);

// Names from the start again in every scope, skipping those of the scopes
// around it, so that none hides a binding from outside that it might use.
const kFirst = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$';
const kNext = kFirst + '0123456789';
function nameAt(index) {
  let n = index;
  let name = kFirst[n % kFirst.length];
  n = Math.floor(n / kFirst.length);
  while (n > 0) {
    n -= 1;
    name += kNext[n % kNext.length];
    n = Math.floor(n / kNext.length);
  }
  return name;
}
function shorten(scope, outside) {
  const taken = new Set(outside);
  let counter = 0;
  if (innerOnly && scope === scopes.get(program)) {
    for (const binding of scope.names.values()) {
      binding.shortName = binding.name;
      taken.add(binding.name);
    }
    for (const child of scope.children) shorten(child, taken);
    return;
  }
  for (const binding of [...scope.names.values()].sort((a, b) => b.uses - a.uses)) {
    let name;
    do name = nameAt(counter++); while (kReserved.has(name) || globals.has(name) || taken.has(name));
    binding.shortName = name;
    taken.add(name);
  }
  for (const child of scope.children) shorten(child, taken);
}
shorten(scopes.get(program), []);

// The key of a shorthand property and its value are one name in the text: the
// property keeps its key and takes the short name as its value.
const edits = new Map();
for (const {node, binding, shorthand} of references) {
  edits.set(node.start, {end: node.end, text: shorthand ? `${node.name}:${binding.shortName}` : binding.shortName});
}
function markShorthand(node) {
  if (node.type === 'Property' && node.shorthand && !node.computed) {
    const value = node.value.type === 'AssignmentPattern' ? node.value.left : node.value;
    const edit = edits.get(value.start);
    if (edit) edit.text = `${node.key.name}:${edit.text.includes(':') ? edit.text.split(':')[1] : edit.text}`;
  }
  for (const [, child] of children(node)) markShorthand(child);
}
markShorthand(program);

let out = '';
let at = 0;
for (const start of [...edits.keys()].sort((a, b) => a - b)) {
  const edit = edits.get(start);
  if (start < at) throw new Error(`overlapping names at ${start}`);
  out += source.slice(at, start) + edit.text;
  at = edit.end;
}
out += source.slice(at);
fs.writeFileSync(output, out);
