#!/usr/bin/env python3
"""Derives the message-translation tables from the text catalog (app/l10n/data).

Outputs (into --out) message_tables.cpp with:
  - the exact-text table: every plain `terminal` key by its source text (the
    wording the key was named from), plus the readable keys listed below;
  - the upper-case table, derived from the exact one;
  - the message templates: every parameterised `terminal` key, split into its
    literal pieces, longest literal text first;
  - the default-name table: every text a default entry has in any catalog.
Fails the build when the data breaks a rule the tables rely on.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_catalog as cat  # noqa: E402

# Readable keys whose Russian text producers send as a message.
READABLE_MESSAGE_KEYS = [
    "productLabelPrinterError0", "productLabelPrinterError1", "productLabelPrinterError2",
    "productLabelPrinterError3", "productLabelPrinterError4", "productLabelPrinterError5",
    "productLabelPrinterError6", "productLabelPrinterError7", "productLabelPrinterError8",
    "productLabelPrinterError9", "discountActivationThresholdNotMet", "checkoutsTitle",
    "checkoutsEmpty", "checkoutCreate", "checkoutSuccess", "checkoutError",
    "statusAccepted", "amountLabel", "measurementItemGram", "measurementItemPiece",
    "measurementItemMillilitre", "scanSoundLabel", "paymentMethodCash", "deleteAction",
]

# Templates of equal literal length are tried in this order (the digests after
# "terminal"); a template not listed follows the listed ones of its length.
TEMPLATE_ORDER = """
    fd6b74dcdf 17b66f5539 dffc5e0c57 33d1dc4ada b9cfb17ebf 76ab81e856
    af0e80b890 a4002995e4 2ae854cc66 dec8d56970 0417fbacb3 c704e25b65
    a3e26c7a9a f4d2a0b2c4 d11a479bff 836955ad67 32499ba3d1 699971fbd1
    7e1c7a2baa 1bbbdd83c0 fa64f7e17f fc40bb6722 b1a1b4e96a d185331568
    af42cf4c55 6c7120d92e a415c1cdbe e53d3f0c1a 283384d3c5 6e71f1cf3e
    e89fdec56d b5337f09b4 14cd06bfeb 679a9f2ef3 89e4052792 290b94018e
    9551134af5 d495945e74 5873e5574c 6ee331fc4a c6c6313483 391106b416
    cd167dc97d 10203fd7b8 370ca5c3cc 47bafbdc64 f27e4081c5 8118247ecd
    7175d48405 0549f7c69c 908ad4eff7 b89df1fb55 67ec252b04 e5a0086ef5
    a86c38cd0e 553894bba6 5be67e0ecf 36ea9120f1 ce6bc0b86f c39022913c
    97d1cf53dd a32f16b0c3 a2733e9361 1dbcea8662 000f908203 c9fa76de61
    3edba809ab 5f826f9dbc bc8dc3dda8 c642a29ab6 ccf729faea 6ca21b39ec
    5b45e7feed 7201f3db5a ac1c6545ed 82393fcb13 d8b20a8432 ea2badeacc
    26aa145ea3 9f9fb56f34 ab92f02ea7 fbef83e8ae 1a44eb6cba 5ac2d61423
    9e77a80222 e06e7be8cc c9d2608ee4 4a5ab7af0a 472a5ba202 1c33fd1af6
    1c3f91296c 42269ef5ae 08aec09db2 193ef27228 791a66f056 62170d0512
    d52a8a8b02 cd615c2ef7 7b0a32d4c6 43e95b9b8b 74ef181371 b268a952f3
    d9ff833307 f7a226f7b9 f254850015 168492f8ed b3b8dcf499 aa6225dab5
    955a91fe6e 7f69167834 0483305d6d d4012bbd95 868da9a0ab 3d78fa7650
    3013f5ffbb 3dbbb2fdd0 e8a0189930 af7557e025 2fa05f88a3 bb4c3ecb26
    9e014e4a24 ebb7d726ac 30bcde3944 a5585ba473 9fb3d0c031 8aad0ae737
    5705919074 c572fdee8c d61bd123fd f43c9d0e8b 1c739748a4 14f5aed354
    61387cd449 613f40915d 1cb64a4b71 6c6a517455 893bf623d4 aaf74f7838
    83d400e520 b65af8d6ec e5a4e760c6 53be6b4852 15bd5fe845 d75d5d299c
    4f45dbf12e 5300aa3e7e 984df2faa1 c18346bc95 784dfd50fc 182ca6d55e
    566e14bfd7 69e24380e6 efbc80d759 3a1208cf64 8067b23179 7aa2cef5ea
    4f3532fe21 eece0f4133 dddbac96e5 fe4384572a 8dec37ce22 23ae23fada
    5d1ee6d155 848444d11e 77835d7129 7e6f8e5b01 2f195f81b0 cd357c4ff4
    7658d5e373 eb8f3fd7b7 44fc259497 46d3683ad0 da2af72e08 11751f0624
    4bde3dbd11 3e6eedc99a 5fb849743d c258fb04af 2144e34b6e 86145cc4f5
    892ab53a5d 7455e00da4 0c155a2237 209cffec04 dc5e2e7691 7783fbdebe
    b33e93fa08 1d62761235 c55c6dfef7 22e374e813 eb9377d0e7 f3248eb8a8
    276b2be3f3 ca0bcfc6af 4c6e209971 19d6b8fa64 898a699630 80a35d0aca
    141e37e841 8987659a95 c02fe51ff2 df276338e3 3bccd22a41 78642ad889
    5558116f58 3797c9a47a b62471d092 93a8c448b3 1482dc79a8 478125ba2a
    38cd225238 06461c4a51 7339b2a61d 862b2b1fad 5e86af9d85 b86e66ab28
    df136b0715 07a82e80d5 8f726794c4 36e5e249f9 ed88504249 295ea99d75
    f9a6d43b17 83dd2fd726 37d17d39c7 6017a12506 614c822763 fa6be0d904
    360c29f89a eafbdab697 6a79c72139 a13bb5aaf0 747d805a4c 00c90a4e2e
    22f48f7620 41a8f9ca0e 055dc4d9e5 79eeea2401 79b5367694 9b812f24a8
    a4d75d7d1c dda8d9f145 f63a544334 ee302ef91e 0e7fcc09d4 33dbc3e551
    3420a5d3e6 9829c3db10 49472409b6 3778d84943 d603783ff5 c83476468f
    450a87cddd 57d4d2798c 2f54595714 c48beb9e21 bfb147b398 078a18265c
    c456141157 0491609d37 9adeb5728e 2ed07a2275 efabc27ceb 77ed661fc3
    8e3fcfc921 3f31a94336 8702189960 44318b1cf1 ef485c17f3 99edd7563f
    ec2314f288 e12524c6c9 225541a679 7cc086dfd2 369e730582 8430d7026c
    8d12716d45 83375000ae d79ba5bfc3 4701a3a592 1f445051e5 f1c73953fe
    32977987a0 ba25eb4f4f 51154fb891 18e4e2e523 47bca0640c 7927c2f557
    7a2724646f 811a036cfa 00e7f9b49a e05d0877ff
""".split()

# Default entries that are not seed keys, with their kind.
EXTRA_DEFAULT_ENTRIES = [
    ("paymentMethodOnline", "paymentMethod"),
    ("paymentMethodQrCode", "paymentMethod"),
    ("transactionCategoryOther", "transactionCategory"),
]
PORTIONS_KEY = "preparationPortionsUnit"
PORTIONS_NAME = "порц."
# Ingredient categories that are also defaults of another kind.
SHARED_DEFAULTS = [("seed03c31824cf", "writeoffCategory"), ("seed851b9f6925", "shipmentCategory")]
CATALOGS = ["ru", "en", "en_US", "de", "es", "fr", "tr", "kk", "ar"]

errors = []


def fail(msg):
    errors.append(msg)


def u16(s):
    return s.encode("utf-16-be")


def sort_key(s):
    return (cat.utf16_len(s), u16(s))


def lit(s):
    return f"{cat.cxx_literal(s)}, {cat.utf16_len(s)}"


def capitalised(s):
    return bool(s) and s[0] != s[0].lower()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    keys = cat.load_part(args.data, "keys")
    names = list(keys)
    texts = {lang: cat.load_part(args.data, lang) for lang in CATALOGS}

    def text_of(lang, key):
        v = texts[lang].get(key)
        if v is None and keys[key].get("sameAs"):
            v = texts[lang].get(keys[key]["sameAs"])
        return v

    def source_of(key):
        return keys[key].get("source", texts["ru"][key])

    # --- exact-text table
    exact = {}
    duplicates = []
    for k in names:
        meta = keys[k]
        if not (k.startswith("terminal") and len(k) == 18) or "args" in meta or "plural" in meta:
            continue
        t = source_of(k)
        if t in exact:
            # Two keys named from different wordings that now read alike: the first answers.
            duplicates.append((k, exact[t]))
            continue
        exact[t] = k
    for k in READABLE_MESSAGE_KEYS:
        if k not in keys:
            fail(f"message table: the catalog lacks {k}")
            continue
        t = texts["ru"][k]
        if t in exact:
            fail(f"message table: {k} repeats the text of {exact[t]}")
            continue
        exact[t] = k
    if "" in exact:
        fail("message table: an empty text")

    # --- upper-case table
    upper = {}
    for t, k in exact.items():
        u = t.upper()
        if u == t or u in exact:
            continue
        if u in upper:
            other = upper[u]
            if capitalised(source_of(k)) and not capitalised(source_of(other)):
                upper[u] = k
            continue
        upper[u] = k

    # --- templates
    order_index = {"terminal" + h: i for i, h in enumerate(TEMPLATE_ORDER)}
    templates = []
    for pos, k in enumerate(names):
        meta = keys[k]
        if not (k.startswith("terminal") and len(k) == 18) or "args" not in meta:
            continue
        parts = cat.split_format(source_of(k), f"keys.json: {k}")
        pieces = [""]
        args_seen = []
        for kind, v in parts:
            if kind == "p":
                args_seen.append(v)
                pieces.append("")
            else:
                pieces[-1] += v
        if args_seen != list(range(len(meta["args"]))):
            fail(f"template {k}: placeholders must stand in argument order")
            continue
        if not 1 <= len(args_seen) <= 8:
            fail(f"template {k}: takes 1 to 8 values")
            continue
        length = sum(cat.utf16_len(p) for p in pieces)
        templates.append((-length, order_index.get(k, len(order_index) + pos), k, pieces))
    for h in TEMPLATE_ORDER:
        if "terminal" + h not in keys:
            fail(f"template order: unknown key terminal{h}")
    templates.sort()
    listed = [t for t in templates if t[2] in order_index]
    for a, b in zip(listed, listed[1:]):
        if a[0] == b[0] and a[1] > b[1]:
            fail(f"template order: {a[2]} and {b[2]}")

    # --- default names
    entries = [(k, keys[k]["kind"]) for k in names if k.startswith("seed") and len(k) == 14]
    entries += EXTRA_DEFAULT_ENTRIES
    entries += [(k, kind) for k, kind in SHARED_DEFAULTS]
    defaults = {}
    for k, kind in entries:
        if k not in keys:
            fail(f"default names: the catalog lacks {k}")
            continue
        for lang in CATALOGS:
            v = text_of(lang, k)
            if not isinstance(v, str):
                continue
            other = defaults.setdefault((kind, v), k)
            if other != k:
                fail(f"default names: '{v}' of kind {kind} names both {other} and {k}")
    if PORTIONS_KEY in keys:
        defaults[("measurementItem", PORTIONS_NAME)] = PORTIONS_KEY
    else:
        fail(f"default names: the catalog lacks {PORTIONS_KEY}")

    if errors or cat.errors:
        for e in errors + cat.errors:
            print("l10n messages: " + e, file=sys.stderr)
        return 1

    out = [cat.HEADER.replace("generate_catalog.py", "generate_message_tables.py"),
           '#include "l10n/message_tables.h"\n\nnamespace zelmora::l10n::detail {\n\n']
    for d in duplicates:
        out.append(f"// {d[0]} reads like {d[1]}: the first key answers.\n")

    def rows(name, table):
        out.append(f"const TextRow {name}[] = {{\n")
        for t in sorted(table, key=sort_key):
            out.append(f"  {{{lit(t)}, u\"{table[t]}\"}},\n")
        out.append(f"}};\nconst int {name}Count = {len(table)};\n\n")

    rows("kExactRows", exact)
    rows("kUpperRows", upper)

    out.append("const TemplatePiece kTemplatePieces[] = {\n")
    first = []
    n = 0
    for _, _, k, pieces in templates:
        first.append(n)
        for p in pieces:
            out.append(f"  {{{lit(p)}}},\n")
            n += 1
    out.append("};\n\nconst MessageTemplate kTemplates[] = {\n")
    for (_, _, k, pieces), f in zip(templates, first):
        out.append(f"  {{u\"{k}\", {f}, {len(pieces) - 1}}},\n")
    out.append(f"}};\nconst int kTemplateCount = {len(templates)};\n\n")

    out.append("const DefaultNameRow kDefaultNameRows[] = {\n")
    for kind, name in sorted(defaults, key=lambda p: (sort_key(p[0]), sort_key(p[1]))):
        out.append(f"  {{{lit(kind)}, {lit(name)}, u\"{defaults[(kind, name)]}\"}},\n")
    out.append(f"}};\nconst int kDefaultNameRowCount = {len(defaults)};\n\n")
    out.append("}  // namespace zelmora::l10n::detail\n")
    os.makedirs(args.out, exist_ok=True)
    cat.write_if_changed(os.path.join(args.out, "message_tables.cpp"), "".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
