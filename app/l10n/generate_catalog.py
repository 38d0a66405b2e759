#!/usr/bin/env python3
"""Turns the text catalog's data files (app/l10n/data) into C++ tables.

Checks the data first and fails the build on any fault: a key missing from a
language file, an unknown key, a placeholder a translation drops or invents, a
malformed plural, or a digest-named key that does not match the digest of its
Russian source text. The format is described in app/l10n/data/README.md.

Outputs (into --out):
  app_localizations_members.inc   inline accessors, included in AppLocalizations
  app_localizations_keys.cpp      key names and kinds
  app_localizations_<lang>.cpp    one table per language (and en_US overrides)
"""

import argparse
import hashlib
import json
import os
import re
import sys

LANGUAGES = ["ru", "ar", "de", "en", "es", "fr", "kk", "tr"]
OVERRIDES = {"en_US": "en"}  # override file -> the language it refines
PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
ARG_TYPES = {"text", "integer", "any value"}
SEED_KINDS = {"paymentMethod", "ingredientCategory", "transactionCategory", "writeoffCategory",
              "shipmentCategory", "measurementItem"}
PLACEHOLDER = re.compile(r"\{(\d+)\}")
IDENT = re.compile(r"^[a-z][A-Za-z0-9]*$")

errors = []


def fail(msg):
    errors.append(msg)


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=_unique_pairs(path))


def _unique_pairs(path):
    def hook(pairs):
        out = {}
        for k, v in pairs:
            if k in out:
                fail(f"{path}: key {k} appears twice")
            out[k] = v
        return out
    return hook


def load_part(data_dir, name):
    """One catalog file: data/<name>.json followed by the same file of every
    area folder (data/<area>/<name>.json, folders in name order), so areas
    built side by side add their texts without touching one file."""
    merged = load(os.path.join(data_dir, name + ".json"))
    for area in sorted(os.listdir(data_dir)):
        path = os.path.join(data_dir, area, name + ".json")
        if not os.path.isfile(path):
            continue
        for k, v in load(path).items():
            if k in merged:
                fail(f"{area}/{name}.json: key {k} is already in the catalog")
            merged[k] = v
    return merged


def split_format(text, where):
    """'a{0}b' -> [('t','a'),('p',0),('t','b')]; braces only as placeholders."""
    out = []
    pos = 0
    for m in PLACEHOLDER.finditer(text):
        if m.start() > pos:
            out.append(("t", text[pos:m.start()]))
        out.append(("p", int(m.group(1))))
        pos = m.end()
    if pos < len(text):
        out.append(("t", text[pos:]))
    for kind, value in out:
        if kind == "t" and ("{" in value or "}" in value):
            fail(f"{where}: a brace outside a placeholder")
    return out


def digest_text(parts):
    return "".join(v if k == "t" else "{arg%d}" % v for k, v in parts)


def sha10(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()[:10]


def cxx_literal(s):
    out = ['u"']
    for ch in s:
        o = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        elif o < 0x20 or o == 0x7F:
            out.append("\\x%02x" % o)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def utf16_len(s):
    return len(s.encode("utf-16-le")) // 2


def check_value(key, meta, value, lang, ru_value):
    """Validates one language value; returns the parsed form or None (missing)."""
    where = f"{lang}.json: {key}"
    if value is None:
        return None
    nargs = len(meta.get("args", []))
    if "plural" in meta:
        if not isinstance(value, dict):
            fail(f"{where}: a plural entry needs an object of forms")
            return None
        forms = {}
        for form, text in value.items():
            if form not in PLURAL_FORMS:
                fail(f"{where}: unknown plural form '{form}'")
                continue
            if not isinstance(text, str) or text == "":
                fail(f"{where}: form '{form}' must be a non-empty text")
                continue
            parts = split_format(text, f"{where}.{form}")
            for k, v in parts:
                if k == "p" and v != 0:
                    fail(f"{where}.{form}: only {{0}} (the count) may appear in a plural form")
            forms[form] = parts
        if "other" not in forms:
            fail(f"{where}: the form 'other' is required")
        return forms
    if not isinstance(value, str):
        fail(f"{where}: must be a text or null")
        return None
    if value == "":
        fail(f"{where}: empty text (use null for a missing translation)")
        return None
    parts = split_format(value, where)
    used = sorted(v for k, v in parts if k == "p")
    if used != list(range(nargs)):
        fail(f"{where}: placeholders {used} but the entry takes {nargs} argument(s); "
             f"each of {{0}}..{{{nargs - 1}}} must appear exactly once" if nargs else
             f"{where}: placeholders in an entry without arguments")
    return parts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--check-only", action="store_true")
    args = ap.parse_args()

    keys = load_part(args.data, "keys")
    names = list(keys)
    index = {k: i for i, k in enumerate(names)}

    # --- keys and their metadata
    for key, meta in keys.items():
        if not IDENT.match(key):
            fail(f"keys.json: '{key}' is not a lower camel case identifier")
        for field in meta:
            if field not in ("context", "args", "plural", "kind", "source", "unchecked", "sameAs"):
                fail(f"keys.json: {key}: unknown field '{field}'")
        for t in meta.get("args", []):
            if t not in ARG_TYPES:
                fail(f"keys.json: {key}: unknown argument type '{t}'")
        if "plural" in meta and meta["plural"] not in ("integer", "number"):
            fail(f"keys.json: {key}: plural must be 'integer' or 'number'")
        if "plural" in meta and "args" in meta:
            fail(f"keys.json: {key}: a plural entry takes only its count")
        if "sameAs" in meta and meta["sameAs"] not in keys:
            fail(f"keys.json: {key}: sameAs names an unknown key")
        if key.startswith("seed") and len(key) == 14 and meta.get("kind") not in SEED_KINDS:
            fail(f"keys.json: {key}: a seed key needs its kind")

    # --- language files
    tables = {}
    for lang in LANGUAGES:
        data = load_part(args.data, lang)
        for k in data:
            if k not in keys:
                fail(f"{lang}.json: unknown key {k}")
        for k in names:
            if k not in data:
                fail(f"{lang}.json: key {k} is missing (use null for a missing translation)")
        tables[lang] = data
    overrides = {}
    for name, base in OVERRIDES.items():
        data = load_part(args.data, name)
        for k in data:
            if k not in keys:
                fail(f"{name}.json: unknown key {k}")
        overrides[name] = data

    parsed = {}
    for lang in LANGUAGES:
        parsed[lang] = {}
        for k in names:
            v = check_value(k, keys[k], tables[lang].get(k), lang, tables["ru"].get(k))
            if v is not None:
                parsed[lang][k] = v
            elif lang == "ru":
                fail(f"ru.json: {k} has no Russian text; Russian is the fallback of every language")
    for name in OVERRIDES:
        parsed[name] = {}
        for k, v in overrides[name].items():
            if k in keys:
                pv = check_value(k, keys[k], v, name, None)
                if pv is not None:
                    parsed[name][k] = pv

    # --- entries that repeat another key's texts in every language
    for k, meta in keys.items():
        target = meta.get("sameAs")
        if not target:
            continue
        for lang in LANGUAGES + list(OVERRIDES):
            if k not in parsed[lang] and target in parsed[lang]:
                parsed[lang][k] = parsed[lang][target]

    # --- digests of the named keys
    for k, meta in keys.items():
        if "unchecked" in meta or k not in parsed["ru"]:
            continue
        if "source" in meta:
            source = digest_text(split_format(meta["source"], f"keys.json: {k}.source"))
        elif "plural" in meta:
            continue
        else:
            source = digest_text(parsed["ru"][k])
        if k.startswith("terminal") and len(k) == 18:
            want = "terminal" + sha10(source)
        elif k.startswith("seed") and len(k) == 14:
            want = "seed" + sha10(meta.get("kind", "") + ":" + source)
        else:
            continue
        if want != k:
            fail(f"{k}: its Russian source text digests to {want}; keys are never recomputed — "
                 f"fix the text, or give the key's original wording in 'source'")

    if errors:
        for e in errors:
            print("l10n data: " + e, file=sys.stderr)
        print(f"l10n data: {len(errors)} error(s)", file=sys.stderr)
        return 1
    if args.check_only:
        return 0

    os.makedirs(args.out, exist_ok=True)
    plural_keys = [k for k in names if "plural" in keys[k]]
    plural_index = {k: i for i, k in enumerate(plural_keys)}
    write_members(args.out, names, keys, plural_index)
    write_keys(args.out, names, keys)
    for lang in LANGUAGES + list(OVERRIDES):
        write_table(args.out, lang, names, keys, parsed[lang], plural_keys)
    return 0


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


HEADER = "// Generated by app/l10n/generate_catalog.py from app/l10n/data. Do not edit.\n"


def write_members(out, names, keys, plural_index):
    lines = [HEADER, "// Included inside class AppLocalizations.\n public:\n"]
    for i, k in enumerate(names):
        meta = keys[k]
        if "plural" in meta:
            count = "qint64" if meta["plural"] == "integer" else "double"
            lines.append(f"  QString {k}({count} count) const {{ return _plural({plural_index[k]}, count); }}\n")
        elif meta.get("args"):
            n = len(meta["args"])
            params = ", ".join(f"const L10nArg& a{j}" for j in range(n))
            ptrs = ", ".join(f"&a{j}" for j in range(n))
            lines.append(f"  QString {k}({params}) const {{ const L10nArg* a[] = {{{ptrs}}}; "
                         f"return _format({i}, a, {n}); }}\n")
        else:
            lines.append(f"  QString {k}() const {{ return _text({i}); }}\n")
    lines.append(f"\n  static constexpr int kKeyCount = {len(names)};\n")
    lines.append(f"  static constexpr int kPluralCount = {len(plural_index)};\n")
    write_if_changed(os.path.join(out, "app_localizations_members.inc"), "".join(lines))


def write_keys(out, names, keys):
    kinds = []
    for k in names:
        meta = keys[k]
        if "plural" in meta:
            kinds.append("KeyKind::Plural")
        elif meta.get("args"):
            kinds.append("KeyKind::Format")
        else:
            kinds.append("KeyKind::Plain")
    lines = [HEADER, '#include "l10n/catalog_tables.h"\n\n', "namespace zelmora::l10n::detail {\n\n"]
    lines.append("const KeyInfo kKeys[] = {\n")
    for i, k in enumerate(names):
        meta = keys[k]
        nargs = len(meta.get("args", [])) if "plural" not in meta else 1
        lines.append(f'  {{"{k}", {kinds[i]}, {nargs}}},\n')
    lines.append("};\n\nconst int kKeyTableSize = sizeof(kKeys) / sizeof(kKeys[0]);\n\n}  // namespace zelmora::l10n::detail\n")
    write_if_changed(os.path.join(out, "app_localizations_keys.cpp"), "".join(lines))


def write_table(out, lang, names, keys, values, plural_keys):
    ident = lang.replace("_", "")
    segs = []   # (arg, text)
    seg_index = {}

    def add_parts(parts):
        first = len(segs)
        for kind, v in parts:
            segs.append((v, None) if kind == "p" else (-1, v))
        return first, len(parts)

    entries = []
    for k in names:
        if "plural" in keys[k] or k not in values:
            entries.append((0, 0))
        else:
            entries.append(add_parts(values[k]))
    plurals = []
    for k in plural_keys:
        forms = values.get(k)
        row = []
        for f in PLURAL_FORMS:
            if forms and f in forms:
                row.append(add_parts(forms[f]))
            else:
                row.append((0, 0))
        plurals.append(row)
    del seg_index

    lines = [HEADER, '#include "l10n/catalog_tables.h"\n\n', "namespace zelmora::l10n::detail {\n\nnamespace {\n\n"]
    lines.append("const Segment kSegments[] = {\n")
    for arg, text in segs:
        if arg >= 0:
            lines.append(f"  {{{arg}, 0, nullptr}},\n")
        else:
            lines.append(f"  {{-1, {utf16_len(text)}, {cxx_literal(text)}}},\n")
    if not segs:
        lines.append("  {-1, 0, nullptr},\n")
    lines.append("};\n\nconst Entry kEntries[] = {\n")
    for first, count in entries:
        lines.append(f"  {{{first}, {count}}},\n")
    lines.append("};\n\n")
    if plurals:
        lines.append("const PluralEntry kPlurals[] = {\n")
        for row in plurals:
            lines.append("  {{" + ", ".join(f"{{{a}, {b}}}" for a, b in row) + "}},\n")
        lines.append("};\n\n")
    lines.append("}  // namespace\n\n")
    plural_ref = "kPlurals" if plurals else "nullptr"
    lines.append(f'const LanguageTable kTable_{ident} = {{u"{lang}", kSegments, kEntries, {plural_ref}}};\n\n')
    lines.append("}  // namespace zelmora::l10n::detail\n")
    write_if_changed(os.path.join(out, f"app_localizations_{lang}.cpp"), "".join(lines))


if __name__ == "__main__":
    sys.exit(main())
