// regpanel.js: the Registry panel beside the screen (toggled from the
// toolbar, off by default, remembered by the browser), as regedit shows a
// key: its subkeys, opened by a click, and its values with their types
// (REG_SZ, REG_DWORD, REG_BINARY, ...) and data as regedit writes them,
// "(Default)" first. A string or DWORD value is edited or made in a small
// form; values and keys are deleted after a question.
import { el } from './dom.js';
import { panelSwitch, showNote } from './panel.js';

const SHOWN_KEY = 'ce.registry';
export const ROOTS = ['HKEY_LOCAL_MACHINE', 'HKEY_CURRENT_USER', 'HKEY_CLASSES_ROOT', 'HKEY_USERS'];
// The types the device writes, as the form offers them.
const WRITABLE = { REG_SZ: 'sz', REG_DWORD: 'dword' };

// The key above one; '' above a root (the roots' list).
export const parentKey = (key) => (key.includes('\\') ? key.slice(0, key.lastIndexOf('\\')) : '');

// The values as regedit lists them: the default one first, "(value not
// set)" when it has no data.
export function valueRows(values) {
  const rows = values.map((v) => ({ ...v, shown: v.name === '' ? '(Default)' : v.name }));
  if (!rows.some((v) => v.name === '')) rows.unshift({ name: '', shown: '(Default)', type: 'REG_SZ', data: '(value not set)', unset: true });
  return rows;
}

export class RegistryPanel {
  // parts: {panel, toggle, path, up, deleteKey, newValue, keys, values (a
  // table body), form, formName, formType, formData, status} elements;
  // call(path, {body}) asks the device (transport.js); changed() is called
  // when the panel shows or hides.
  constructor(parts, { call, changed }) {
    Object.assign(this, parts);
    this.call = call;
    this.changed = changed;
    this.key = '';
    this.up.addEventListener('click', () => this.open(parentKey(this.key)));
    this.deleteKey.addEventListener('click', () => this.removeKey());
    this.newValue.addEventListener('click', () => this.edit({ name: '', type: 'REG_SZ', value: '' }, true));
    this.form.addEventListener('submit', (e) => {
      e.preventDefault();
      this.save();
    });
    this.form.querySelector('.reg-cancel').addEventListener('click', () => { this.form.hidden = true; });
    panelSwitch(this.panel, this.toggle, SHOWN_KEY, (on) => {
      if (on) this.open(this.key);
      this.changed();
    });
  }

  note(text, kind = '') { showNote(this.status, 'reg-note', text, kind); }

  async open(key) {
    this.form.hidden = true;
    try {
      if (key === '') {
        this.showKey('', ROOTS, []);
      } else {
        const listing = await (await this.call(`/api/reg-ls?path=${encodeURIComponent(key)}`)).json();
        this.showKey(key, listing.keys, valueRows(listing.values));
      }
      this.note('');
    } catch (e) {
      this.note(e.message, 'error');
    }
  }

  showKey(key, keys, values) {
    this.key = key;
    this.path.textContent = key || 'My Device';
    this.up.disabled = key === '';
    this.deleteKey.disabled = !key.includes('\\');
    this.newValue.disabled = key === '';
    this.keys.replaceChildren();
    for (const name of keys) {
      const b = el('button', 'reg-key', el('li', '', this.keys));
      b.type = 'button';
      b.dataset.name = name;
      b.textContent = name;
      b.addEventListener('click', () => this.open(key ? `${key}\\${name}` : name));
    }
    this.values.replaceChildren();
    for (const v of values) {
      const tr = el('tr', v.unset ? 'reg-value unset' : 'reg-value', this.values);
      tr.dataset.name = v.name;
      el('td', 'reg-name', tr).textContent = v.shown;
      el('td', 'reg-type', tr).textContent = v.type;
      el('td', 'reg-data', tr).textContent = v.data;
      const actions = el('td', 'reg-actions', tr);
      const edit = el('button', 'reg-edit', actions);
      edit.type = 'button';
      edit.textContent = 'Edit';
      edit.disabled = !(v.type in WRITABLE);
      edit.title = edit.disabled ? `${v.type} values are not written from here` : `Edit ${v.shown}`;
      edit.addEventListener('click', () => this.edit(v, false));
      if (v.unset) continue;
      const remove = el('button', 'reg-delete', actions);
      remove.type = 'button';
      remove.textContent = 'Delete';
      remove.addEventListener('click', () => this.removeValue(v));
    }
  }

  // The form, for a value (its name fixed) or a new one.
  edit(v, isNew) {
    this.formName.value = v.name;
    this.formName.readOnly = !isNew;
    this.formType.value = v.type in WRITABLE ? v.type : 'REG_SZ';
    this.formData.value = v.unset || v.value === undefined ? '' : String(v.value);
    this.form.hidden = false;
    (isNew ? this.formName : this.formData).focus();
  }

  async save() {
    const name = this.formName.value, type = WRITABLE[this.formType.value];
    try {
      await this.call('/api/reg', { body: { op: 'set', path: this.key, name, value: this.formData.value, type } });
      await this.open(this.key);
      this.note(`set ${name || '(Default)'}`);
    } catch (e) {
      this.note(e.message, 'error');
    }
  }

  async removeValue(v) {
    if (!window.confirm(`Delete the value ${v.shown} of ${this.key}?`)) return;
    try {
      await this.call('/api/reg', { body: { op: 'delete', path: this.key, name: v.name } });
      await this.open(this.key);
      this.note(`deleted ${v.shown}`);
    } catch (e) {
      this.note(e.message, 'error');
    }
  }

  async removeKey() {
    const key = this.key;
    if (!window.confirm(`Delete the key ${key} and everything below it?`)) return;
    try {
      await this.call('/api/reg', { body: { op: 'delete', path: key } });
      await this.open(parentKey(key));
      this.note(`deleted ${key}`);
    } catch (e) {
      this.note(e.message, 'error');
    }
  }
}
