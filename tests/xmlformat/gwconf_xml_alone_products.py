#!/usr/bin/env python3
"""The XML-alone round trip of gwconf_xml_alone.py for every device kind: a CSV of each
product saved as XML, the XML opened alone and saved as CSV again, the two compared field
by field by Python's csv module.

usage: gwconf_xml_alone_products.py GWCONF WORKDIR
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GWCONF, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# One product of each device kind (order codes gwconf takes with --setup-form).
PRODUCTS = ["VU6", "VU6e", "QB5", "ZRK-A", "ZRK-XA", "QBM-C", "QBM0", "QB7", "HLK-CL-S4-N"]

script = open(os.path.join(HERE, "gwconf_xml_alone.py")).read()
# The same cases, with the product made a parameter.
script = script.replace('"--setup-form", "VU6"', '"--setup-form", PRODUCT')
failed = []
for product in PRODUCTS:
    work = os.path.join(WORK, product)
    p = subprocess.run([sys.executable, "-c", "PRODUCT = %r\n__file__ = %r\n" % (product, os.path.join(HERE, "gwconf_xml_alone.py")) + script, GWCONF, work],
                       capture_output=True, text=True, cwd=HERE)
    print(f"== {product}\n{p.stdout}{p.stderr}", end="")
    if p.returncode != 0:
        failed.append(product)
print(f"{len(PRODUCTS) - len(failed)} passed, {len(failed)} failed")
sys.exit(1 if failed else 0)
