#!/usr/bin/env python3
"""Builds the weather city list resources/localFiles/data.sqlite.

Table "cities" holds every column as text (latitude and longitude in decimal degrees with at most
two decimals); "states", "countries" and "stateID" are carried along for completeness. Some names
share a prefix ("Nas...") and some occur more than once, so the prefix search and the
"last row wins" coordinate look-up have something to work on.

Run: python3 tools/citydb/make_citydb.py [output path]
"""
import os
import sqlite3
import sys

COUNTRIES = [
    ("IND", "India"),
    ("USA", "United States"),
    ("BHS", "Bahamas"),
    ("PAK", "Pakistan"),
    ("DEU", "Germany"),
]

STATES = [
    ("MH", "Maharashtra", "IND"),
    ("KA", "Karnataka", "IND"),
    ("DL", "Delhi", "IND"),
    ("RJ", "Rajasthan", "IND"),
    ("BR", "Bihar", "IND"),
    ("TN", "Tennessee", "USA"),
    ("NP", "New Providence", "BHS"),
    ("SD", "Sindh", "PAK"),
    ("BY", "Bavaria", "DEU"),
]

# (cityName, stateID, countryID, latitude, longitude); order matters for duplicate names.
CITIES = [
    ("Mumbai", "MH", "IND", "19.08", "72.88"),
    ("Pune", "MH", "IND", "18.52", "73.86"),
    ("Nasik", "MH", "IND", "19.98", "73.8"),
    ("Nashik Road", "MH", "IND", "19.95", "73.84"),
    ("Nagpur", "MH", "IND", "21.15", "79.09"),
    ("Aurangabad", "MH", "IND", "19.88", "75.34"),
    ("Bengaluru", "KA", "IND", "12.97", "77.59"),
    ("Mysuru", "KA", "IND", "12.3", "76.64"),
    ("New Delhi", "DL", "IND", "28.61", "77.21"),
    ("Nasirabad", "RJ", "IND", "26.3", "74.73"),
    ("Jaipur", "RJ", "IND", "26.91", "75.79"),
    ("Patna", "BR", "IND", "25.59", "85.14"),
    ("Aurangabad", "BR", "IND", "24.75", "84.37"),
    ("Nashville", "TN", "USA", "36.16", "-86.78"),
    ("Memphis", "TN", "USA", "35.15", "-90.05"),
    ("Nassau", "NP", "BHS", "25.05", "-77.35"),
    ("Karachi", "SD", "PAK", "24.86", "67.01"),
    ("Nasirabad", "SD", "PAK", "27.38", "67.91"),
    ("Munich", "BY", "DEU", "48.14", "11.58"),
    ("Nuremberg", "BY", "DEU", "49.45", "11.08"),
]


def build(path):
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    cur = con.cursor()
    cur.execute("CREATE TABLE countries(countryID TEXT, countryName TEXT)")
    cur.execute("CREATE TABLE states(stateID TEXT, stateName TEXT, countryID TEXT)")
    cur.execute("CREATE TABLE stateID(stateID TEXT, countryID TEXT)")
    cur.execute("CREATE TABLE cities(cityID TEXT, cityName TEXT, stateID TEXT, countryID TEXT,"
                " latitude TEXT, longitude TEXT)")
    cur.executemany("INSERT INTO countries VALUES (?, ?)", COUNTRIES)
    cur.executemany("INSERT INTO states VALUES (?, ?, ?)", STATES)
    cur.executemany("INSERT INTO stateID VALUES (?, ?)", [(s[0], s[2]) for s in STATES])
    cur.executemany("INSERT INTO cities VALUES (?, ?, ?, ?, ?, ?)",
                    [(str(i + 1),) + c for i, c in enumerate(CITIES)])
    con.commit()
    cur.execute("VACUUM")
    con.close()


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "resources", "localFiles", "data.sqlite")
    build(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else default))
