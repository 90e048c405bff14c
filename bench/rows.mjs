// rows.mjs: what the page's benchmarks print with: medians, and a figure's
// row beside its same-run baseline and their ratio.
export const median = (v) => { const s = [...v].sort((a, b) => a - b); const n = s.length; return n % 2 ? s[n >> 1] : (s[n / 2 - 1] + s[n / 2]) / 2; };

export function row(what, value, unit, base, baseValue) {
  const pad = (s, n) => String(s).padEnd(n);
  const num = (v) => v.toFixed(3).padStart(10);
  console.log(`${pad(what, 46)} ${num(value)} ${pad(unit, 2)} | baseline ${pad(base, 34)} ${num(baseValue)} ${pad(unit, 2)} | ratio ${(baseValue > 0 ? value / baseValue : 0).toFixed(2).padStart(8)}`);
}
