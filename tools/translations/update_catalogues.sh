#!/usr/bin/env bash
# Gathers tessavo-say's words into po/tessavo.pot (xgettext, from Debian's gettext) and merges them into each
# language's catalogue po/<language>.po, where a translator adds what is new:
#   bash tools/translations/update_catalogues.sh
# The build compiles the catalogues (msgfmt) into share/locale/<language>/LC_MESSAGES/tessavo.mo.
set -euo pipefail
cd "$(dirname "$0")/../.."
# T, TN and Later mark tessavo-say's own words; the document readers' reasons are looked up where they are told.
xgettext --from-code=UTF-8 --language=C++ --keyword=T --keyword=TN:1,2 --keyword=Later \
  --keyword=UnreadableDocument --keyword=Unreadable --package-name=tessavo --sort-by-file \
  --output=po/tessavo.pot cli/*.cpp platform/documents/*.cpp
for catalogue in po/*.po; do
  msgmerge --quiet --update --backup=none --no-fuzzy-matching "$catalogue" po/tessavo.pot
  # Words no longer used go, rather than stay behind as comments.
  msgattrib --no-obsolete --output-file="$catalogue" "$catalogue"
done
