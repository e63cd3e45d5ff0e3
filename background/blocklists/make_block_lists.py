#!/usr/bin/env python3
"""Builds the three site-block lists of the background process as ZIP files.

Each ZIP holds one deflated member ("adblk", "pcont", "fcblk") of lines
"127.0.0.1 <host>" ending in CR LF, the format the hosts-file block takes:

  adblk  ad servers: the host rules of EasyList's ad-server sections;
  pcont  parental control: adult sites and the ad servers of adult sites,
         taken from the host rules of EasyList's adult sections;
  fcblk  both lists together.

The source is EasyList as Debian's package webext-ublock-origin-firefox ships
it. Without the package, the build uses the host lists committed beside this
script (fallback/), which this script refreshes with --write-fallback.
"""

import argparse
import gzip
import os
import re
import sys
import zipfile

AD_SECTIONS = ("easylist/easylist_adservers.txt", "easylist/easylist_adservers_popup.txt")
ADULT_HOST_SECTIONS = ("easylist_adult/adult_adservers.txt", "easylist_adult/adult_adservers_popup.txt")
# Rules that name adult sites themselves (their own ads, element hiding).
ADULT_SITE_SECTIONS = ("easylist_adult/adult_specific_block.txt", "easylist_adult/adult_specific_block_popup.txt",
                       "easylist_adult/adult_specific_hide.txt")

SECTION = re.compile(r"^! \*\*\* easylist:(\S+) \*\*\*$")
HOST_RULE = re.compile(r"^\|\|([a-z0-9.-]+)\^(?:\$(.*))?$")
SITE_RULE = re.compile(r"^\|\|([a-z0-9.-]+)[/^]")
# An exception for a whole host (not for some paths of it) keeps that host off the lists.
ALLOW_RULE = re.compile(r"^@@\|\|([a-z0-9.-]+)\^(?:\$|$)")
HIDE_RULE = re.compile(r"^([^#]+)#[@?$]?#")
LABEL = re.compile(r"^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$")

HEADERS = {
    "adblk": "# Ad servers: EasyList (https://easylist.to), CC BY-SA 3.0 or GPL-3+",
    "pcont": "# Adult sites and their ad servers: EasyList adult sections (https://easylist.to), CC BY-SA 3.0 or GPL-3+",
    "fcblk": "# Ad servers, adult sites: EasyList (https://easylist.to), CC BY-SA 3.0 or GPL-3+",
}


def is_host(name):
    if len(name) < 4 or len(name) > 253:
        return False
    labels = name.split(".")
    if len(labels) < 2 or not all(LABEL.match(label) for label in labels):
        return False
    # A dotted IP address is no host name; the hosts file maps names only.
    return not labels[-1].isdigit()


def read_sections(path):
    sections, current = {}, None
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            line = line.strip()
            match = SECTION.match(line)
            if match:
                current = match.group(1)
                continue
            if current:
                sections.setdefault(current, []).append(line)
    return sections


def public_suffixes(path):
    suffixes = set()
    if path and os.path.exists(path):
        with open(path, encoding="utf-8") as source:
            for line in source:
                line = line.strip()
                if line and not line.startswith("//"):
                    suffixes.add(line.lstrip("!*.").lower())
    return suffixes


def hosts_from_easylist(easylist, suffix_list):
    sections = read_sections(easylist)
    allowed = set()
    for lines in sections.values():
        for line in lines:
            match = ALLOW_RULE.match(line)
            if match:
                allowed.add(match.group(1))

    def host_rules(names):
        hosts = set()
        for name in names:
            for line in sections.get(name, []):
                match = HOST_RULE.match(line)
                # A rule bound to some pages only is no rule for the whole host.
                if match and "domain=" not in (match.group(2) or ""):
                    hosts.add(match.group(1))
        return hosts

    ads = host_rules(AD_SECTIONS)
    adult = host_rules(ADULT_HOST_SECTIONS)
    for name in ADULT_SITE_SECTIONS:
        for line in sections.get(name, []):
            match = SITE_RULE.match(line)
            if match:
                adult.add(match.group(1))
                continue
            match = HIDE_RULE.match(line)
            if match:
                for domain in match.group(1).split(","):
                    domain = domain.strip().lower()
                    if domain and not domain.startswith("~") and "*" not in domain:
                        adult.add(domain)

    suffixes = public_suffixes(suffix_list)

    def clean(hosts):
        return sorted(h for h in hosts if is_host(h) and h not in allowed and h not in suffixes)

    if not ads or not adult:
        sys.exit("make_block_lists: no host rules found in %s" % easylist)
    return clean(ads), clean(adult)


def read_fallback(folder):
    def read(name):
        with gzip.open(os.path.join(folder, name), "rt", encoding="ascii") as source:
            return [line.strip() for line in source if line.strip()]
    return read("adservers.txt.gz"), read("adult.txt.gz")


def write_fallback(folder, ads, adult):
    os.makedirs(folder, exist_ok=True)
    for name, hosts in (("adservers.txt.gz", ads), ("adult.txt.gz", adult)):
        # mtime 0: the same hosts give the same bytes.
        with open(os.path.join(folder, name), "wb") as raw:
            with gzip.GzipFile(fileobj=raw, mode="wb", mtime=0, filename="") as packed:
                packed.write("".join(h + "\n" for h in hosts).encode("ascii"))


def list_text(member, hosts):
    lines = [HEADERS[member]] + ["127.0.0.1 " + h for h in hosts]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def write_zip(path, member, data):
    info = zipfile.ZipInfo(member, date_time=(2020, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        archive.writestr(info, data, compresslevel=9)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--easylist", help="easylist.txt of webext-ublock-origin-firefox")
    parser.add_argument("--public-suffixes", help="effective_tld_names.dat shipped beside it")
    parser.add_argument("--fallback", help="folder of the committed host lists, used without --easylist")
    parser.add_argument("--write-fallback", help="refresh the committed host lists in this folder")
    parser.add_argument("--out-dir", help="where adblk.zip, pcont.zip and fcblk.zip go")
    args = parser.parse_args()

    if args.easylist:
        ads, adult = hosts_from_easylist(args.easylist, args.public_suffixes)
    elif args.fallback:
        ads, adult = read_fallback(args.fallback)
    else:
        sys.exit("make_block_lists: give --easylist or --fallback")

    if args.write_fallback:
        write_fallback(args.write_fallback, ads, adult)
    if args.out_dir:
        os.makedirs(args.out_dir, exist_ok=True)
        combined = sorted(set(ads) | set(adult))
        for member, hosts in (("adblk", ads), ("pcont", adult), ("fcblk", combined)):
            write_zip(os.path.join(args.out_dir, member + ".zip"), member, list_text(member, hosts))
    print("make_block_lists: %d ad servers, %d parental-control hosts" % (len(ads), len(adult)))


if __name__ == "__main__":
    main()
