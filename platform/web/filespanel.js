// filespanel.js: the Files panel beside the screen (toggled from the
// toolbar, off by default, remembered by the browser): a folder of the
// device at a time, its folders opened by a click, its files downloaded
// from their links or deleted, and files dropped on the panel uploaded into
// the folder shown. The device holds every path inside its root and every
// file to its bound; a refusal is shown as the device gave it.
import { el } from './dom.js';
import { panelSwitch, showNote } from './panel.js';

const SHOWN_KEY = 'ce.files';

// A device path's folder and a name in it; the folder above one.
export const joinPath = (folder, name) => (folder.endsWith('\\') ? folder : `${folder}\\`) + name;
export function parentOf(folder) {
  const i = folder.replace(/\\+$/, '').lastIndexOf('\\');
  return i <= 0 ? '\\' : folder.slice(0, i);
}
const query = (path) => encodeURIComponent(path);

export class FilesPanel {
  // parts: {panel, toggle, path (the folder's name), up, rows (a table body),
  // status} elements; call(path, {body, bytes}) asks the device (transport.js);
  // changed() is called when the panel shows or hides.
  constructor(parts, { call, changed }) {
    Object.assign(this, parts);
    this.call = call;
    this.changed = changed;
    this.folder = '\\';
    this.up.addEventListener('click', () => this.open(parentOf(this.folder)));
    this.panel.addEventListener('dragover', (e) => {
      e.preventDefault();
      this.panel.classList.add('dropping');
    });
    this.panel.addEventListener('dragleave', () => this.panel.classList.remove('dropping'));
    this.panel.addEventListener('drop', (e) => {
      e.preventDefault();
      this.panel.classList.remove('dropping');
      this.upload([...e.dataTransfer.files]);
    });
    panelSwitch(this.panel, this.toggle, SHOWN_KEY, (on) => {
      if (on) this.open(this.folder);
      this.changed();
    });
  }

  note(text, kind = '') { showNote(this.status, 'files-note', text, kind); }

  async open(folder) {
    try {
      const listing = await (await this.call(`/api/ls?path=${query(folder)}`)).json();
      this.folder = listing.path;
      this.path.textContent = listing.path;
      this.up.disabled = listing.path === '\\';
      this.show(listing.entries);
      this.note('');
    } catch (e) {
      this.note(e.message, 'error');
    }
  }

  show(entries) {
    this.rows.replaceChildren();
    for (const entry of entries) {
      const tr = el('tr', entry.folder ? 'files-folder' : 'files-file', this.rows);
      tr.dataset.name = entry.name;
      const path = joinPath(this.folder, entry.name);
      const name = el('td', 'files-name', tr);
      if (entry.folder) {
        const open = el('button', 'files-open', name);
        open.type = 'button';
        open.textContent = `${entry.name}\\`;
        open.addEventListener('click', () => this.open(path));
      } else {
        const link = el('a', 'files-download', name);
        link.href = `/api/file?path=${query(path)}`;
        link.download = entry.name;
        link.textContent = entry.name;
        link.title = `Download ${path}`;
      }
      el('td', 'files-size', tr).textContent = entry.folder ? '' : String(entry.size);
      el('td', 'files-modified', tr).textContent = entry.modified.replace('T', ' ').replace('Z', '');
      const remove = el('button', 'files-delete', el('td', '', tr));
      remove.type = 'button';
      remove.textContent = 'Delete';
      remove.title = entry.folder ? `Delete the folder ${path} (when it is empty)` : `Delete ${path}`;
      remove.addEventListener('click', () => this.remove(path));
    }
  }

  async remove(path) {
    if (!window.confirm(`Delete ${path} from the device?`)) return;
    try {
      await this.call('/api/rm', { body: { path } });
      await this.open(this.folder);
      this.note(`deleted ${path}`);
    } catch (e) {
      this.note(e.message, 'error');
    }
  }

  // Files dropped on the panel, each written whole into the folder shown.
  async upload(files) {
    const done = [];
    for (const file of files) {
      const path = joinPath(this.folder, file.name);
      try {
        await this.call(`/api/file?path=${query(path)}`, { bytes: file });
        done.push(`${file.name} (${file.size} bytes)`);
      } catch (e) {
        await this.open(this.folder);
        return this.note(e.message, 'error');
      }
    }
    await this.open(this.folder);
    if (done.length) this.note(`uploaded ${done.join(', ')}`);
  }
}
