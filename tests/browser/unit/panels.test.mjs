// The Files and Registry panels' pure parts under node alone: the folder
// above a device path and a name joined to one, the key above a registry
// path, and the values' rows as regedit lists them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { joinPath, parentOf } from '../../../platform/web/filespanel.js';
import { parentKey, valueRows } from '../../../platform/web/regpanel.js';

test('device folders: the one above, and a name joined, never above the root', () => {
  assert.equal(parentOf('\\My Documents\\Templates'), '\\My Documents');
  assert.equal(parentOf('\\My Documents'), '\\');
  assert.equal(parentOf('\\'), '\\');
  assert.equal(joinPath('\\', 'a.txt'), '\\a.txt');
  assert.equal(joinPath('\\My Documents', 'a.txt'), '\\My Documents\\a.txt');
});

test('registry keys: the one above, the roots\' list above a root', () => {
  assert.equal(parentKey('HKEY_LOCAL_MACHINE\\Software\\x'), 'HKEY_LOCAL_MACHINE\\Software');
  assert.equal(parentKey('HKEY_LOCAL_MACHINE'), '');
});

test('values: (Default) first, "(value not set)" when it has no data', () => {
  const count = { name: 'Count', type: 'REG_DWORD', data: '0x00000001 (1)', value: 1 };
  const unset = valueRows([count]);
  assert.deepEqual(unset.map((v) => [v.shown, v.type, v.data]),
    [['(Default)', 'REG_SZ', '(value not set)'], ['Count', 'REG_DWORD', '0x00000001 (1)']]);
  assert.equal(unset[0].unset, true);
  const set = valueRows([{ name: '', type: 'REG_SZ', data: 'x', value: 'x' }, count]);
  assert.deepEqual(set.map((v) => v.shown), ['(Default)', 'Count']);
  assert.equal(set[0].unset, undefined);
});
