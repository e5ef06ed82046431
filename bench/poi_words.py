"""The places, names and addresses the POI generator draws from.

All texts can be written in Windows-1252 and hold no comma, semicolon or
double quote, so each stays one field in CSV and ASC.
"""

# name, postcode base, postcode digits, lon, lat, spread in degrees, weight
CITIES = [
    ("Berlin", 10115, 5, 13.40495, 52.52001, 0.12, 36),
    ("Hamburg", 20095, 5, 9.99368, 53.55108, 0.10, 18),
    ("München", 80331, 5, 11.58198, 48.13513, 0.09, 15),
    ("Köln", 50667, 5, 6.95997, 50.93751, 0.08, 11),
    ("Frankfurt am Main", 60311, 5, 8.68209, 50.11092, 0.07, 8),
    ("Stuttgart", 70173, 5, 9.18291, 48.77585, 0.06, 6),
    ("Düsseldorf", 40213, 5, 6.77346, 51.22773, 0.06, 6),
    ("Leipzig", 4109, 5, 12.37307, 51.33970, 0.06, 6),
    ("Dortmund", 44135, 5, 7.46530, 51.51357, 0.06, 6),
    ("Essen", 45127, 5, 7.01162, 51.45565, 0.05, 6),
    ("Bremen", 28195, 5, 8.80169, 53.07930, 0.06, 6),
    ("Dresden", 1067, 5, 13.73726, 51.05041, 0.06, 6),
    ("Hannover", 30159, 5, 9.73201, 52.37589, 0.06, 5),
    ("Nürnberg", 90402, 5, 11.07675, 49.45203, 0.05, 5),
    ("Lübeck", 23552, 5, 10.68655, 53.86550, 0.04, 2),
    ("Würzburg", 97070, 5, 9.95121, 49.79130, 0.04, 2),
    ("Göttingen", 37073, 5, 9.93551, 51.54128, 0.03, 1),
    ("Osnabrück", 49074, 5, 8.04718, 52.27926, 0.04, 2),
    ("Saarbrücken", 66111, 5, 6.99629, 49.23401, 0.04, 2),
    ("Fürth", 90762, 5, 10.98856, 49.47727, 0.03, 1),
    ("Tübingen", 72070, 5, 9.05625, 48.52070, 0.03, 1),
    ("Gießen", 35390, 5, 8.67840, 50.58407, 0.03, 1),
    ("Lüneburg", 21335, 5, 10.41441, 53.24643, 0.03, 1),
    ("Mönchengladbach", 41061, 5, 6.44204, 51.18539, 0.04, 2),
    ("Münster", 48143, 5, 7.62607, 51.96064, 0.04, 2),
    ("Jülich", 52428, 5, 6.36264, 50.92122, 0.02, 1),
    ("Flensburg", 24937, 5, 9.43470, 54.79375, 0.03, 1),
    ("Görlitz", 2826, 5, 14.98853, 51.15292, 0.03, 1),
    ("Passau", 94032, 5, 13.43159, 48.56650, 0.03, 1),
    ("Konstanz", 78462, 5, 9.17582, 47.66034, 0.03, 1),
    ("Lörrach", 79539, 5, 7.66167, 47.61497, 0.02, 1),
    ("Aachen", 52062, 5, 6.08387, 50.77535, 0.04, 2),
    ("Rostock", 18055, 5, 12.09988, 54.09244, 0.04, 2),
    ("Erfurt", 99084, 5, 11.02989, 50.97866, 0.04, 2),
    ("Regensburg", 93047, 5, 12.10162, 49.01343, 0.03, 1),
    ("Freiburg im Breisgau", 79098, 5, 7.84209, 47.99901, 0.04, 2),
    # Outside Germany, with their German names; some still inside the box.
    ("Wien", 1010, 4, 16.37382, 48.20817, 0.08, 6),
    ("Graz", 8010, 4, 15.43950, 47.07071, 0.05, 1),
    ("Linz", 4020, 4, 14.28583, 48.30639, 0.04, 1),
    ("Salzburg", 5020, 4, 13.05501, 47.80949, 0.04, 1),
    ("Innsbruck", 6020, 4, 11.40409, 47.26921, 0.04, 1),
    ("Zürich", 8001, 4, 8.54169, 47.37689, 0.05, 3),
    ("Basel", 4051, 4, 7.58858, 47.55960, 0.03, 1),
    ("Bern", 3011, 4, 7.44744, 46.94797, 0.03, 1),
    ("Straßburg", 67000, 5, 7.75211, 48.57340, 0.04, 2),
    ("Luxemburg", 1009, 4, 6.13000, 49.61162, 0.03, 1),
    ("Prag", 11000, 5, 14.43780, 50.07554, 0.08, 4),
    ("Brünn", 60200, 5, 16.60684, 49.19506, 0.05, 1),
    ("Breslau", 50001, 5, 17.03854, 51.10788, 0.05, 2),
    ("Posen", 60001, 5, 16.92517, 52.40637, 0.05, 1),
    ("Stettin", 70001, 5, 14.55281, 53.42854, 0.05, 1),
    ("Amsterdam", 1011, 4, 4.89517, 52.37022, 0.06, 3),
    ("Brüssel", 1000, 4, 4.35171, 50.85034, 0.05, 2),
    ("Lüttich", 4000, 4, 5.57966, 50.63258, 0.04, 1),
    ("Kopenhagen", 1050, 4, 12.56834, 55.67610, 0.06, 2),
]

KINDS = [
    "Bäckerei", "Metzgerei", "Apotheke", "Gasthaus", "Gasthof", "Hotel", "Café",
    "Buchhandlung", "Friseursalon", "Tankstelle", "Autohaus", "Zahnarztpraxis Dr.",
    "Arztpraxis Dr.", "Blumenladen", "Getränkemarkt", "Eiscafé", "Kiosk",
    "Schreinerei", "Kfz-Werkstatt", "Bioladen", "Weinstube", "Brauerei",
    "Fahrradladen", "Optiker", "Schuhhaus", "Reisebüro", "Steuerbüro",
    "Physiotherapie", "Musikschule", "Pension", "Imbiss", "Konditorei",
]

SURNAMES = [
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
    "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter",
    "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun",
    "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz",
    "Krause", "Meier", "Lehmann", "Köhler", "Herrmann", "König", "Walter",
    "Huber", "Kaiser", "Fuchs", "Peters", "Scholz", "Möller", "Weiß", "Jung",
    "Hahn", "Schubert", "Vogel", "Friedrich", "Keller", "Günther", "Berger",
    "Winkler", "Roth", "Beck", "Lorenz", "Baumann", "Böhm", "Krämer", "Jäger",
    "Groß", "Seidel", "Brandt", "Dietrich", "Kühn", "Engel", "Voigt", "Pfeiffer",
]

PLACES = [
    "Zum Goldenen Löwen", "Zur Post", "Am Markt", "Zur Mühle", "Am Schloß",
    "Zum Grünen Baum", "Zur Krone", "Am Dom", "Zum Hirschen", "Rößle",
    "Zur Brücke", "Am Südbahnhof", "Sonnenhof", "Zum Bären", "Lindenhof",
]

REMARKS = [
    "Mo–Fr 8–18 Uhr", "Sa 9–13 Uhr", "24 h geöffnet", "Parkplätze im Hof",
    "barrierefrei", "Öffnungszeiten siehe Aushang", "nur Barzahlung",
    "Kartenzahlung möglich", "Ruhetag Montag", "Frühstück ab 7 Uhr",
    "Lieferservice", "Geldautomat 5 € Gebühr", "Verkaufsfläche 120 m²",
    "Eingang über den Hinterhof", "Biergarten geöffnet Mai–September",
    "Tel. 0221 4711", "ab 18 Uhr geschlossen", "Fußgängerzone",
    "Ladestation für E-Autos", "Terrasse mit Blick aufs Tal", "Führungen täglich",
    "Übernachtung ab 59 €", "Mittagstisch 11:30–14 Uhr", "Selbstbedienung",
]

STREETS = [
    "Hauptstraße", "Bahnhofstraße", "Schloßallee", "Am Mühlbach", "Königsweg",
    "Lindenstraße", "Goethestraße", "Schillerplatz", "Kirchgasse", "Marktplatz",
    "Äußere Weberstraße", "Grüner Weg", "Rosenstraße", "Berliner Straße",
    "Mühlenweg", "Gartenstraße", "Brückenstraße", "Fürstenwall", "Große Gasse",
    "Kastanienallee", "Südring", "Nördliche Ringstraße", "Am Rathaus",
    "Talstraße", "Wiesenweg", "Friedrich-Ebert-Straße", "Domplatz",
    "Römerstraße", "Dürerstraße", "Heinrich-Heine-Allee", "Schulstraße",
]
