#!/usr/bin/python3
"""Prints the contact cards of a file as Python's vobject reads them, one
property a line, so that what Mirn writes is checked by a reader that is not
Mirn's own. Usage: parse_cards.py FILE.vcf"""
import sys

import vobject

text = open(sys.argv[1], 'rb').read()
# vCard 3.0 is UTF-8; a 2.1 file is ASCII, its Shift-JIS quoted-printable,
# which vobject decodes by the CHARSET parameter.
text = text.decode('utf-8')
for card in vobject.readComponents(text, allowQP=True):
    print('---')
    for child in card.getChildren():
        value = child.value
        if child.name == 'N':
            value = [value.family, value.given, value.additional, value.prefix, value.suffix]
        elif child.name == 'ADR':
            value = [value.box, value.extended, value.street, value.city, value.region,
                     value.code, value.country]
        types = child.params.get('TYPE', []) + child.singletonparams
        print(child.name, ','.join(t.upper() for t in types), repr(value))
