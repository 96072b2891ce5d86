-- The project's small sample of an IR code database. Brands, code sets and
-- ids are invented; the codes a remote sends come from its configuration.
-- Every new device starts with device type 13, brand 347 and code set 9000:
-- the 'Universal' type, 'Generic' brand and 'Standard' code set below.
INSERT INTO DEVICES (DEV_ID, DEV_VUV_ID, DEV_NAME) VALUES
  (1, 101, 'TV'), (2, 102, 'DVD Player'), (3, 103, 'Amplifier'), (4, 104, 'Satellite Receiver'),
  (5, 13, 'Universal');
INSERT INTO BRANDS (BR_ID, BR_VUV_ID, BR_NAME) VALUES
  (1, 301, 'Kestrelvox'), (2, 302, 'Nordalune'), (3, 303, 'Ombrix'), (4, 304, 'Pavarro'),
  (5, 305, 'Quillon'), (6, 347, 'Generic');
-- Which brands make which device types.
INSERT INTO DEVICE_BRAND (DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID) VALUES
  (1, 1, 1), (2, 1, 2), (3, 1, 3),
  (4, 2, 1), (5, 2, 4),
  (6, 3, 2), (7, 3, 5),
  (8, 4, 3), (9, 4, 5),
  (10, 5, 6);
INSERT INTO CODESETS (CDS_ID, CDS_VUV_ID, CDS_NAME) VALUES
  (1, 9001, 'TV-A'), (2, 9002, 'TV-B'), (3, 9003, 'TV-C'),
  (4, 9011, 'DVD-A'), (5, 9012, 'DVD-B'),
  (6, 9021, 'AMP-A'), (7, 9022, 'AMP-B'),
  (8, 9031, 'SAT-A'), (9, 9032, 'SAT-B'),
  (10, 9000, 'Standard');
-- Code sets of each device-type-and-brand pair; TV-A serves two brands.
INSERT INTO CODESET_BRAND (CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID) VALUES
  (1, 1, 1), (2, 1, 2), (3, 2, 1), (4, 3, 3),
  (5, 4, 4), (6, 5, 5),
  (7, 6, 6), (8, 7, 7),
  (9, 8, 8), (10, 9, 9),
  (11, 10, 10);
INSERT INTO FUNCTIONS (FUN_ID, FUN_VUV_ID, FUN_NAME) VALUES
  (1, 1, 'Power'), (2, 2, 'Mute'), (3, 3, 'Volume +'), (4, 4, 'Volume -'),
  (5, 5, 'Channel +'), (6, 6, 'Channel -'), (7, 7, 'Play'), (8, 8, 'Stop'),
  (9, 9, 'Pause'), (10, 10, 'Input'), (11, 11, 'Menu'), (12, 12, 'Guide');
-- TVs: power, mute, volume, channels, input, menu.
INSERT INTO FUNCTION_CODESET (FUNCDS_CSBR_ID, FUNCDS_FUN_ID)
  SELECT CSBR_ID, FUN_ID FROM CODESET_BRAND, FUNCTIONS
  WHERE CSBR_ID IN (1, 2, 3, 4) AND FUN_ID IN (1, 2, 3, 4, 5, 6, 10, 11);
-- DVD players: power and the transport keys.
INSERT INTO FUNCTION_CODESET (FUNCDS_CSBR_ID, FUNCDS_FUN_ID)
  SELECT CSBR_ID, FUN_ID FROM CODESET_BRAND, FUNCTIONS
  WHERE CSBR_ID IN (5, 6) AND FUN_ID IN (1, 7, 8, 9, 11);
-- Amplifiers: power, mute, volume, input.
INSERT INTO FUNCTION_CODESET (FUNCDS_CSBR_ID, FUNCDS_FUN_ID)
  SELECT CSBR_ID, FUN_ID FROM CODESET_BRAND, FUNCTIONS
  WHERE CSBR_ID IN (7, 8) AND FUN_ID IN (1, 2, 3, 4, 10);
-- Satellite receivers: power, channels, guide, menu. SAT-B has no functions yet.
INSERT INTO FUNCTION_CODESET (FUNCDS_CSBR_ID, FUNCDS_FUN_ID)
  SELECT CSBR_ID, FUN_ID FROM CODESET_BRAND, FUNCTIONS
  WHERE CSBR_ID IN (9) AND FUN_ID IN (1, 5, 6, 11, 12);
-- The standard code set of new devices: every function.
INSERT INTO FUNCTION_CODESET (FUNCDS_CSBR_ID, FUNCDS_FUN_ID)
  SELECT CSBR_ID, FUN_ID FROM CODESET_BRAND, FUNCTIONS WHERE CSBR_ID IN (11);
